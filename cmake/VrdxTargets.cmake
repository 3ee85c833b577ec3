# Helpers that give every library, test, benchmark and fuzz target the same shape.

# vrdx_library(<name> SOURCES ... [DEPS ...])
# One static library per source folder; includes are written from the repository root. The folder gives the
# library its layer (vrdx_layer_of), which vrdx_check_layers holds its dependencies to.
function(vrdx_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    vrdx_layer_of(${CMAKE_CURRENT_SOURCE_DIR} _layer)
    set_property(TARGET ${name} PROPERTY VRDX_LAYER ${_layer})
    set_property(GLOBAL APPEND PROPERTY VRDX_LIBRARIES ${name})
endfunction()

# vrdx_layer_of(<folder> <out>): the layer of a source folder, lowest first: core (engine/core), scene
# (engine/scene), render (engine/render), engine (the engine's other folders), platform, framework,
# heaps (heaps/: the game's heaps and pools), toolkit, game, app (game/app: the program, above
# the game's subsystems); testing and tools stand beside them.
function(vrdx_layer_of folder out)
    file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${folder})
    if(_relative MATCHES "^game/app(/|$)")
        set(${out} app PARENT_SCOPE)
    elseif(_relative MATCHES "^engine/(core|scene|render)(/|$)")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(_relative MATCHES "^(engine|platform|framework|heaps|toolkit|game|testing|tools)(/|$)")
        # heaps: the game's heaps lie below the toolkit, whose file device and string tables allocate from them.
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${out} other PARENT_SCOPE)
    endif()
endfunction()

# vrdx_check_layers(): fails the configuration when a library links one of a layer it may not use, the
# same rule scripts/lib/check-sources.sh holds the includes to: core uses only core; scene nothing of
# render; the engine nothing of the framework, toolkit, game, tests or tools; the framework, toolkit and
# game only what lies below them; nothing but the program's own folder links game/app; shipped tools nothing of
# the test fixtures.
function(vrdx_check_layers)
    set(_allowed_core core)
    set(_allowed_scene core scene)
    set(_allowed_render core scene render platform)
    set(_allowed_engine core scene render engine platform)
    set(_allowed_platform core platform)
    set(_allowed_framework core scene render engine platform framework)
    set(_allowed_heaps core scene render engine platform heaps)
    set(_allowed_toolkit core scene render engine platform framework heaps toolkit)
    set(_allowed_game core scene render engine platform framework heaps toolkit game)
    set(_allowed_app core scene render engine platform framework heaps toolkit game app)
    set(_allowed_tools core scene render engine platform framework heaps toolkit game tools)
    get_property(_libraries GLOBAL PROPERTY VRDX_LIBRARIES)
    foreach(_library IN LISTS _libraries)
        get_property(_layer TARGET ${_library} PROPERTY VRDX_LAYER)
        if(NOT DEFINED _allowed_${_layer})
            continue()
        endif()
        get_property(_deps TARGET ${_library} PROPERTY LINK_LIBRARIES)
        foreach(_dep IN LISTS _deps)
            if(NOT TARGET ${_dep})
                continue()
            endif()
            get_property(_depLayer TARGET ${_dep} PROPERTY VRDX_LAYER)
            if(_depLayer AND NOT _depLayer IN_LIST _allowed_${_layer})
                message(FATAL_ERROR "${_library} (${_layer}) links ${_dep} (${_depLayer}): a layer above it")
            endif()
        endforeach()
    endforeach()
endfunction()

# VRDX_TEST_SOURCE_OPTIMIZATION: an optimisation flag for the test programs' own sources only (e.g. -O1), and
# for the corpus replay programs' (the fuzz target's glue and the replay driver), the libraries they test keeping
# the build type's. The plain release stage of scripts/test.sh sets -O0:
# optimising the expanded assertion macros took twice the processor time at -O1 (and a third more again at
# -O3) and is not what that stage checks (the libraries' optimised code over the plain heap).
set(VRDX_TEST_SOURCE_OPTIMIZATION "" CACHE STRING "Optimisation flag for the test programs' own sources")

# VRDX_TEST_TIMEOUT_SCALE: each test's time limit is its own figure (vrdx_test's TIMEOUT, or the one its
# add_test names) times this factor, which a build whose tests run slower raises for all of them (the
# sanitizer stages of scripts/test.sh set theirs). One limit per test, and no other: ctest's --timeout only
# reaches tests that have none, and every test here has one, so a test that runs long fails under its own name.
set(VRDX_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor on every test's time limit")

# vrdx_test_timeout(<seconds> <out>): a test's limit in this build, <seconds> times VRDX_TEST_TIMEOUT_SCALE.
function(vrdx_test_timeout seconds out)
    if(NOT VRDX_TEST_TIMEOUT_SCALE MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "VRDX_TEST_TIMEOUT_SCALE must be a whole number from 1: '${VRDX_TEST_TIMEOUT_SCALE}'")
    endif()
    math(EXPR _limit "${seconds} * ${VRDX_TEST_TIMEOUT_SCALE}")
    set(${out} ${_limit} PARENT_SCOPE)
endfunction()

# VRDX_TEST_PCH: every test program reuses one precompiled header of GoogleTest's header (the target
# vrdx_test_pch), compiled once a build with the test programs' own flags. Measured with clang under ASan, a small
# test program's batch spent more than half its processor time parsing it: with the header it takes half the
# time. g++ reads its precompiled header whole into every batch it compiles (an empty source took 3 s of
# processor time with it), so the header holds only what the tests include: none includes GoogleMock, whose
# headers made it a third larger (113 MB against 86) and g++'s test batches a tenth slower. A test source still
# includes what it uses; the header only saves parsing it again.
option(VRDX_TEST_PCH "Test programs reuse one precompiled header of GoogleTest" ON)

# vrdx_test_precompiled_header(): the target vrdx_test_pch, which compiles the shared header. Called once,
# after GoogleTest is found and before the first test program.
function(vrdx_test_precompiled_header)
    if(NOT VRDX_TEST_PCH)
        return()
    endif()
    add_library(vrdx_test_pch OBJECT ${PROJECT_SOURCE_DIR}/testing/pch/TestPrecompiled.cpp)
    target_link_libraries(vrdx_test_pch PRIVATE GTest::gtest Threads::Threads)
    if(VRDX_TEST_SOURCE_OPTIMIZATION)
        target_compile_options(vrdx_test_pch PRIVATE ${VRDX_TEST_SOURCE_OPTIMIZATION})
    endif()
    target_precompile_headers(vrdx_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# vrdx_test(<name> SOURCES ... [DEPS ...] [DEFINITIONS ...] [THREADS] [GL] [APART] [ALONE] [TIMEOUT <seconds>])
# A GoogleTest program, which CTest runs as one test of the program's name: one process runs all its tests,
# and its output (printed when it fails or runs out of time) names each test that failed, or the last one
# started. A process start with the sanitizers' exit checks costs 0.1 to 0.25 s of processor time, which
# over every test of the project, a process each, took more time than the tests. The engine's run-time state
# starts and ends with each test, but registrations (type records and their tables' retain mode, plug-ins,
# data and key types, start-up hooks) stay for the life of a process by design: APART runs each test of the
# program in a process of its own (listed when the tests run, not at build time), for a program whose tests
# check what a fresh process registers, and for the scripted plays, each long enough to want its own limit
# and a processor of its own.
# In a folder that names a group of test programs (vrdx_test_group), the program is a member of the group:
# its sources are compiled into the group's one program (below), unless it runs its tests APART or is ALONE (a
# program that needs a process of its own for all its tests). DEFINITIONS are the program's compile
# definitions (NAME=value); a group takes those of all its members, which must agree on each name's value.
# THREADS marks tests that the ThreadSanitizer build runs as well.
# TIMEOUT (times VRDX_TEST_TIMEOUT_SCALE) is the program's limit in a plain release build, 300 s by default, or
# each test's with APART, 120 s by default; the programs that play many frames of the whole game name a larger
# one. A limit bounds a hung run; a whole program's sums all its tests, of which the GL ones run long under the
# sanitizers beside busy neighbours.
# GL marks tests that draw with OpenGL: they run headless through SDL's offscreen driver (Mesa llvmpipe, no
# display server), with the LeakSanitizer suppressions of the GL driver libraries
# (testing/gl/lsan-gl-driver.supp) and intercept_tls_get_addr=0. The driver libraries are loaded at run time
# and keep thread-local variables, which glibc gives each thread in a block it mallocs on first use. The
# sanitizer runtime (GCC 12's) watches __tls_get_addr to record such blocks as leak-check roots, and guesses a
# block's extent: a block that starts 16 bytes into a page it takes for an old glibc's, and reads its start
# and size from the 16 bytes before it, which here are the allocator's chunk header. The leak check at exit
# then scans from a near-null address and its thread stopper dies ("Tracer caught signal 11: addr=0xa10"),
# after every test passed, in whichever run the allocator happened to place the block there. With the
# interception off the runtime records nothing; the blocks stay roots all the same, as the check counts
# every chunk the dynamic linker allocated as reachable and scans it.
function(vrdx_test name)
    cmake_parse_arguments(ARG "THREADS;GL;APART;ALONE" "TIMEOUT" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
    if(NOT ARG_TIMEOUT AND ARG_APART)
        set(ARG_TIMEOUT 120)
    elseif(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    if(NOT VRDX_BUILD_TESTS)
        return()
    endif()
    if(VRDX_THREAD_TESTS_ONLY AND NOT ARG_THREADS)
        return()
    endif()
    if(VRDX_TEST_GROUP AND NOT ARG_APART AND NOT ARG_ALONE)
        vrdx_test_join(${VRDX_TEST_GROUP} ${name})
        return()
    endif()
    vrdx_test_program(${name} "${ARG_SOURCES}" "${ARG_DEPS}" "${ARG_DEFINITIONS}" "${ARG_THREADS}" "${ARG_GL}"
        "${ARG_APART}" ${ARG_TIMEOUT})
endfunction()

# vrdx_test_group(<group>): the test programs declared after it in this folder and the folders below it are
# members of the test program <group>. A test program's batch and its link cost a fixed part whatever its size
# (g++ reads the tests' precompiled header whole, about 2 s of processor time a batch, and every batch parses
# again the headers its sources share), and each process start under the sanitizers another: a folder's small
# test programs built as one program take a fraction of the time. Its tests run in one process, in the order of
# their members, with the registrations each left behind; a program whose tests check what a fresh process
# registers runs APART or ALONE. A member's file-scope names share a batch with the other members' (see
# cmake/VrdxUnity.cmake). vrdx_test_group() with no name ends the group for the folders declared after it.
macro(vrdx_test_group)
    set(VRDX_TEST_GROUP ${ARGV0})
endmacro()

# vrdx_test_join(<group> <member>): records a member's sources, dependencies, definitions, GL and THREADS marks
# and time limit in the group's global properties (vrdx_test's arguments, in its scope), which
# vrdx_test_targets() makes the group's program of.
function(vrdx_test_join group member)
    get_property(_groups GLOBAL PROPERTY VRDX_TEST_GROUPS)
    if(NOT group IN_LIST _groups)
        set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUPS ${group})
    endif()
    foreach(_source IN LISTS ARG_SOURCES)
        get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${group}_SOURCES ${_path})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${group}_DEPS ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${group}_DEFINITIONS ${ARG_DEFINITIONS})
    set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${group}_MEMBERS ${member})
    set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${group}_TIMEOUTS ${ARG_TIMEOUT})
    if(ARG_GL)
        set_property(GLOBAL PROPERTY VRDX_TEST_GROUP_${group}_GL ON)
    endif()
    if(ARG_THREADS)
        set_property(GLOBAL PROPERTY VRDX_TEST_GROUP_${group}_THREADS ON)
    endif()
    set_property(GLOBAL PROPERTY VRDX_TEST_MEMBER_${member} ${group})
endfunction()

# vrdx_test_program(<name> <sources> <deps> <definitions> <threads> <gl> <apart> <timeout>): a test program and
# its CTest tests (see vrdx_test).
function(vrdx_test_program name sources deps definitions threads gl apart timeout)
    vrdx_test_timeout(${timeout} _timeout)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${deps} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    # The demo content the build generates (vrdx_test_needs makes a program that reads it wait for it).
    target_compile_definitions(${name} PRIVATE VRDX_CONTENT_DIR="${CMAKE_BINARY_DIR}/content")
    if(definitions)
        target_compile_definitions(${name} PRIVATE ${definitions})
    endif()
    if(VRDX_TEST_SOURCE_OPTIMIZATION)
        target_compile_options(${name} PRIVATE ${VRDX_TEST_SOURCE_OPTIMIZATION})
    endif()
    if(TARGET vrdx_test_pch)
        target_precompile_headers(${name} REUSE_FROM vrdx_test_pch)
    endif()
    set_property(TARGET ${name} PROPERTY UNITY_BUILD_BATCH_SIZE ${VRDX_TEST_UNITY_BATCH})
    set_property(GLOBAL APPEND PROPERTY VRDX_TEST_TARGETS ${name})
    set(_label unit)
    if(threads)
        set(_label threads)
    endif()
    set(_environment "")
    if(gl)
        # One value per property: gtest_discover_tests flattens list values.
        set(_environment ENVIRONMENT SDL_VIDEODRIVER=offscreen ENVIRONMENT_MODIFICATION
            LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/testing/gl/lsan-gl-driver.supp:intercept_tls_get_addr=0)
    endif()
    if(apart)
        # COST: CTest starts the tests of larger cost first. Without the figures of an earlier run (a clean
        # clone) it would start these, the longest single tests, in the order they are declared, near the end,
        # and a 2-processor run would end on one of them with a processor idle.
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${_label} TIMEOUT ${_timeout} COST ${timeout} ${_environment})
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS ${_label} TIMEOUT ${_timeout} ${_environment})
    endif()
endfunction()

# vrdx_test_group_programs(): the program of every test group, from what its members recorded. Its time limit
# is the sum of its members' up to 600 s (times VRDX_TEST_TIMEOUT_SCALE), and never below the largest member's;
# a run that hangs prints the name of the test it started last.
function(vrdx_test_group_programs)
    get_property(_groups GLOBAL PROPERTY VRDX_TEST_GROUPS)
    foreach(_group IN LISTS _groups)
        foreach(_what SOURCES DEPS DEFINITIONS TIMEOUTS GL THREADS)
            get_property(_${_what} GLOBAL PROPERTY VRDX_TEST_GROUP_${_group}_${_what})
        endforeach()
        list(REMOVE_DUPLICATES _SOURCES)
        list(REMOVE_DUPLICATES _DEFINITIONS)
        set(_names "")
        foreach(_definition IN LISTS _DEFINITIONS)
            string(REGEX REPLACE "=.*" "" _name "${_definition}")
            if(_name IN_LIST _names)
                message(FATAL_ERROR "the members of the test group ${_group} define ${_name} with different values")
            endif()
            list(APPEND _names ${_name})
        endforeach()
        set(_sum 0)
        set(_largest 0)
        foreach(_limit IN LISTS _TIMEOUTS)
            math(EXPR _sum "${_sum} + ${_limit}")
            if(_limit GREATER _largest)
                set(_largest ${_limit})
            endif()
        endforeach()
        if(_sum GREATER 600)
            set(_sum 600)
        endif()
        if(_largest GREATER _sum)
            set(_sum ${_largest})
        endif()
        vrdx_test_program(${_group} "${_SOURCES}" "${_DEPS}" "${_DEFINITIONS}" "${_THREADS}" "${_GL}" "" ${_sum})
        # Declared last, a group would start last without a cost; it runs many programs' tests, so it starts
        # among the longest.
        set_tests_properties(${_group} PROPERTIES COST ${_sum})
        get_property(_needs GLOBAL PROPERTY VRDX_TEST_GROUP_${_group}_NEEDS)
        if(_needs)
            set_property(TARGET ${_group} APPEND PROPERTY LINK_DEPENDS ${_needs})
        endif()
    endforeach()
endfunction()

# vrdx_test_needs(<target> <what>...): the test program <target> reads, when it runs, what the build makes
# besides it: vrdx_content_files (the demo content), vrdx_test_scene_files (the test scenes) or a program
# target it starts (grallox). Its link waits for them, so that building the test alone brings them up to
# date; its compiles do not (add_dependencies would hold every source of the test until the content tool is
# built and has run, and leave a 2-processor build with one job to run meanwhile).
function(vrdx_test_needs target)
    get_property(_group GLOBAL PROPERTY VRDX_TEST_MEMBER_${target})
    if(NOT TARGET ${target} AND NOT _group)
        return()
    endif()
    foreach(_what IN LISTS ARGN)
        if(_what STREQUAL "vrdx_content_files")
            set(_file ${CMAKE_BINARY_DIR}/content.stamp)
        elseif(_what STREQUAL "vrdx_test_scene_files")
            set(_file ${CMAKE_BINARY_DIR}/test-scenes.stamp)
        else()
            set(_file $<TARGET_FILE:${_what}>)
        endif()
        if(_group)
            set_property(GLOBAL APPEND PROPERTY VRDX_TEST_GROUP_${_group}_NEEDS ${_file})
        else()
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_file})
        endif()
    endforeach()
endfunction()

# vrdx_test_targets(): the targets vrdx_tests (every test program and the generated files the tests read) and
# vrdx_fuzzers (every fuzz target), so that a build for one stage of scripts/test.sh builds only what it runs.
function(vrdx_test_targets)
    vrdx_test_group_programs()
    add_custom_target(vrdx_tests)
    get_property(_tests GLOBAL PROPERTY VRDX_TEST_TARGETS)
    foreach(_target IN LISTS _tests ITEMS vrdx_content_files vrdx_test_scene_files)
        if(TARGET ${_target})
            add_dependencies(vrdx_tests ${_target})
        endif()
    endforeach()
    add_custom_target(vrdx_fuzzers)
    get_property(_fuzzers GLOBAL PROPERTY VRDX_FUZZER_TARGETS)
    if(_fuzzers)
        add_dependencies(vrdx_fuzzers ${_fuzzers})
    endif()
endfunction()

# vrdx_bench(<name> SOURCES ... [DEPS ...])
function(vrdx_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# vrdx_fuzzer(<name> SOURCES ... [DEPS ...] [OPTIONS ...] [SHARE <n>])
# A reader of outside bytes under fuzzing; its seed inputs live in fuzz/corpus/<name>/.
# The fuzz build makes a libFuzzer target of it; the test build makes <name>_replay, which a
# test runs over the corpus so every saved input is checked under the sanitizers.
# OPTIONS are the libFuzzer flags every run of the target takes (default -max_len=65536: inputs up to
# 64 KiB); SHARE its part of the fuzzing time against the others' (default 1: a target that runs tens of
# thousands of inputs a second; a slow one takes more). The fuzz build lists both beside the target in
# fuzzers.txt ("<name> <share> <options>") for scripts/lib/run-fuzzers.sh.
function(vrdx_fuzzer name)
    cmake_parse_arguments(ARG "" "SHARE" "SOURCES;DEPS;OPTIONS" ${ARGN})
    if(NOT ARG_OPTIONS)
        set(ARG_OPTIONS -max_len=65536)
    endif()
    if(NOT ARG_SHARE)
        set(ARG_SHARE 1)
    endif()
    if(VRDX_BUILD_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
        list(JOIN ARG_OPTIONS " " _options)
        set_property(GLOBAL APPEND PROPERTY VRDX_FUZZERS "${name} ${ARG_SHARE} ${_options}")
        set_property(GLOBAL APPEND PROPERTY VRDX_FUZZER_TARGETS ${name})
    elseif(VRDX_BUILD_TESTS AND NOT VRDX_THREAD_TESTS_ONLY)
        # FuzzedDataProvider.h ships with clang's runtime; g++ builds take a copy of that one header.
        file(GLOB _vrdx_fuzzer_headers /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
        list(GET _vrdx_fuzzer_headers 0 _vrdx_fuzzer_header)
        set(_vrdx_fuzzer_include ${CMAKE_BINARY_DIR}/fuzzer-include)
        configure_file(${_vrdx_fuzzer_header} ${_vrdx_fuzzer_include}/fuzzer/FuzzedDataProvider.h COPYONLY)
        # The replay driver is compiled once for every target (vrdx_fuzz_replay_main): in a translation unit of
        # its own, its weak declaration of the optional entry point never meets a target's definition, and each
        # program's link resolves it.
        if(NOT TARGET vrdx_fuzz_replay_main)
            add_library(vrdx_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay/ReplayMain.cpp)
            if(VRDX_TEST_SOURCE_OPTIMIZATION)
                target_compile_options(vrdx_fuzz_replay_main PRIVATE ${VRDX_TEST_SOURCE_OPTIMIZATION})
            endif()
        endif()
        add_executable(${name}_replay ${ARG_SOURCES})
        target_include_directories(${name}_replay SYSTEM PRIVATE ${_vrdx_fuzzer_include})
        target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS} vrdx_fuzz_replay_main)
        if(VRDX_TEST_SOURCE_OPTIMIZATION)
            target_compile_options(${name}_replay PRIVATE ${VRDX_TEST_SOURCE_OPTIMIZATION})
        endif()
        set_property(GLOBAL APPEND PROPERTY VRDX_TEST_TARGETS ${name}_replay)
        add_test(NAME ${name}.corpus COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        vrdx_test_timeout(120 _timeout)
        set_tests_properties(${name}.corpus PROPERTIES LABELS unit TIMEOUT ${_timeout})
    endif()
endfunction()

# vrdx_named_class_test(): the test named_classes.present, which fails when a class of the list
# testing/classes/named-classes.txt is defined by none of the program's libraries (every library but the
# test fixtures' and the tools') nor the program itself. Debug builds only (the sanitizer stage of
# scripts/test.sh): unoptimised, every inline member the program uses is emitted as a symbol of its own, where
# an optimised build may inline a small class away. Called once every library is declared.
function(vrdx_named_class_test)
    if(NOT TARGET vrdx_named_class_check OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        return()
    endif()
    get_property(_libraries GLOBAL PROPERTY VRDX_LIBRARIES)
    set(_files "")
    foreach(_library IN LISTS _libraries ITEMS grallox)
        if(NOT TARGET ${_library})
            continue()
        endif()
        get_property(_layer TARGET ${_library} PROPERTY VRDX_LAYER)
        if(_layer STREQUAL "testing" OR _layer STREQUAL "tools" OR _layer STREQUAL "other")
            continue()
        endif()
        list(APPEND _files $<TARGET_FILE:${_library}>)
        add_dependencies(vrdx_named_class_check ${_library})
    endforeach()
    add_test(NAME named_classes.present
        COMMAND vrdx_named_class_check ${CMAKE_NM} ${PROJECT_SOURCE_DIR}/testing/classes/named-classes.txt ${_files})
    vrdx_test_timeout(120 _timeout)
    set_tests_properties(named_classes.present PROPERTIES LABELS unit TIMEOUT ${_timeout})
endfunction()
