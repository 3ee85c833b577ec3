# Compiler settings shared by every target of the project.

add_compile_options(
    -Wall -Wextra -Wno-unused-parameter
    -ffp-contract=off          # no fused multiply-add: results must match on every machine
    -fno-strict-aliasing
    -Werror=unused-result      # a dropped VRDX::PResult (a nodiscard type) does not build
)
add_compile_definitions(_GNU_SOURCE)

if(VRDX_SANITIZE)
    string(REPLACE "," ";" _vrdx_sanitizers "${VRDX_SANITIZE}")
    foreach(_s IN LISTS _vrdx_sanitizers)
        add_compile_options(-fsanitize=${_s})
        add_link_options(-fsanitize=${_s})
    endforeach()
    add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# The fuzz build instruments every library for coverage; the fuzz targets add the driver.
if(VRDX_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VRDX_BUILD_FUZZ needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)
