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

# The fuzz build instruments every library for coverage; the fuzz targets add the driver. It is optimised
# (-O1, whatever the build type) as fuzzers are: unoptimised, the sanitized targets ran a few times fewer
# inputs in their share of the fuzzing budget.
if(VRDX_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VRDX_BUILD_FUZZ needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link -O1)
endif()

# The linker: by default the fastest one installed (mold, then lld, then gold; measured on the test command's
# links, where the sanitized test programs are many and large); VRDX_LINKER=default keeps the compiler's own.
set(VRDX_LINKER auto CACHE STRING "Linker: auto, default, mold, lld, gold or bfd")
include(CheckLinkerFlag)
set(_vrdx_linker "")
if(VRDX_LINKER STREQUAL "auto")
    foreach(_candidate mold lld gold)
        check_linker_flag(CXX -fuse-ld=${_candidate} VRDX_LINKER_HAS_${_candidate})
        if(VRDX_LINKER_HAS_${_candidate})
            set(_vrdx_linker ${_candidate})
            break()
        endif()
    endforeach()
elseif(NOT VRDX_LINKER STREQUAL "default")
    set(_vrdx_linker ${VRDX_LINKER})
endif()
if(_vrdx_linker)
    add_link_options(-fuse-ld=${_vrdx_linker})
endif()

# Static libraries are written with their symbol index in one run of the archiver ('s'), not indexed again by a
# second run of ranlib: the test command writes about a hundred archives a build, four builds, and each run reads
# the whole archive again (and the LLVM archiver, which CMake picks for clang, takes a tenth of a second to start).
foreach(_language C CXX)
    set(CMAKE_${_language}_ARCHIVE_CREATE "<CMAKE_AR> qcs <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${_language}_ARCHIVE_APPEND "<CMAKE_AR> qs <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${_language}_ARCHIVE_FINISH "")
endforeach()

find_package(Threads REQUIRED)
