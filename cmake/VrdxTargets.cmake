# Helpers that give every library, test, benchmark and fuzz target the same shape.

# vrdx_library(<name> SOURCES ... [DEPS ...])
# One static library per source folder; includes are written from the repository root.
function(vrdx_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vrdx_test(<name> SOURCES ... [DEPS ...] [THREADS] [GL])
# A GoogleTest program whose tests CTest runs one process each (engine globals persist).
# THREADS marks tests that the ThreadSanitizer build runs as well.
# GL marks tests that draw with OpenGL: they run headless through SDL's offscreen driver (Mesa llvmpipe, no
# display server), with the LeakSanitizer suppressions of the GL driver libraries
# (testing/gl/lsan-gl-driver.supp).
function(vrdx_test name)
    cmake_parse_arguments(ARG "THREADS;GL" "" "SOURCES;DEPS" ${ARGN})
    if(NOT VRDX_BUILD_TESTS)
        return()
    endif()
    if(VRDX_THREAD_TESTS_ONLY AND NOT ARG_THREADS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    set(_label unit)
    if(ARG_THREADS)
        set(_label threads)
    endif()
    set(_environment "")
    if(ARG_GL)
        # One value per property: gtest_discover_tests flattens list values.
        set(_environment ENVIRONMENT SDL_VIDEODRIVER=offscreen ENVIRONMENT_MODIFICATION
            LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/testing/gl/lsan-gl-driver.supp)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${_label} TIMEOUT 300 ${_environment})
endfunction()

# vrdx_bench(<name> SOURCES ... [DEPS ...])
function(vrdx_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# vrdx_fuzzer(<name> SOURCES ... [DEPS ...])
# A reader of outside bytes under fuzzing; its seed inputs live in fuzz/corpus/<name>/.
# The fuzz build makes a libFuzzer target of it; the test build makes <name>_replay, which a
# test runs over the corpus so every saved input is checked under the sanitizers.
function(vrdx_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(VRDX_BUILD_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
        set_property(GLOBAL APPEND PROPERTY VRDX_FUZZERS ${name})
    elseif(VRDX_BUILD_TESTS AND NOT VRDX_THREAD_TESTS_ONLY)
        # FuzzedDataProvider.h ships with clang's runtime; g++ builds take a copy of that one header.
        file(GLOB _vrdx_fuzzer_headers /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
        list(GET _vrdx_fuzzer_headers 0 _vrdx_fuzzer_header)
        set(_vrdx_fuzzer_include ${CMAKE_BINARY_DIR}/fuzzer-include)
        configure_file(${_vrdx_fuzzer_header} ${_vrdx_fuzzer_include}/fuzzer/FuzzedDataProvider.h COPYONLY)
        add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay/ReplayMain.cpp)
        target_include_directories(${name}_replay SYSTEM PRIVATE ${_vrdx_fuzzer_include})
        target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
        add_test(NAME ${name}.corpus COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(${name}.corpus PROPERTIES LABELS unit TIMEOUT 300)
    endif()
endfunction()
