# Unity builds: every target compiles its sources in batches of VRDX_UNITY_BATCH files, one translation unit a
# batch, so the headers a folder shares are parsed once a batch instead of once a file. Measured on the
# sanitized build, a library's objects take about a third of the processor time and a test program's about
# a half; the test command builds the project three times, on machines that may have two processors.
#
# A file whose file-scope names repeat another file's of the same target (a helper in an unnamed namespace,
# a constant of the same name) cannot share its batch; it is listed in VRDX_UNITY_APART and compiled alone.
# A collision shows as a build error ("redefinition of ...", an ambiguous call): add the later file of the
# two here, or give the helper a name of its own. VRDX_UNITY_BUILD=OFF compiles file by file (quicker
# rebuilds after a one-file change with a compiler cache).
option(VRDX_UNITY_BUILD "Compile each target's sources in batches" ON)
set(VRDX_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")
# A test program's batch costs a fixed part whatever its size (g++ reads the tests' precompiled header whole,
# about 3 s of processor time a batch): its batches are larger, so a program of up to 16 sources is one batch.
set(VRDX_TEST_UNITY_BATCH 16 CACHE STRING "Sources per batch of a test program's unity build")
if(VRDX_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VRDX_UNITY_BATCH})
    # A test fixture in an unnamed namespace, once its file is included into a batch's source, is "a type
    # of an unnamed namespace used by a class of a header" to GCC: thousands of warnings that say nothing
    # about the code (compiled file by file, the same fixture is fine).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

# Sources compiled apart from their target's batches, relative to the repository root; a folder (ending in '/')
# stands for every source directly in it (the content tool's writers each name their helpers build, addObjects,
# ...).
set(VRDX_UNITY_APART
    engine/animation/PAnimationControllerPerlinNoise.cpp
    engine/builders/tests/PRenderInstanceBuilderTests.cpp
    engine/core/database/PBinaryParserWriter.cpp
    engine/core/streams/tests/PStreamTests.cpp
    engine/core/threads/tests/PSharedPoolTests.cpp
    engine/core/threads/tests/PThreadPoolQueuedTests.cpp
    engine/modifiers/PModifierNetworkInstanceFile.cpp
    engine/modifiers/PTransformModifiers.cpp
    engine/modifiers/particles/PParticleModifierNetworkInstance.cpp
    engine/modifiers/tests/PModifierRecordTests.cpp
    engine/render/image/PInflateState.cpp
    engine/render/image/PUtilityPNG.cpp
    engine/render/instances/tests/PRenderInstanceFileTests.cpp
    engine/scene/math/tests/PVectorTests.cpp
    game/core/camera/cCameraSystem.cpp
    game/core/save/cSaveGame.cpp
    game/player/animation/tests/cTimeIntervalControllerOneShotTests.cpp
    game/ui/screens/tests/cUIListScreenTests.cpp
    game/world/collision/tests/cGridQueryTests.cpp
    game/world/effects/cDecalManager.cpp
    game/world/effects/cParticleManager.cpp
    game/world/effects/cPostEffects.cpp
    platform/input/tests/PSDLEventsTests.cpp
    engine/modifiers/PModifierProcess.cpp
    engine/render/image/PUtilityTGA.cpp
    tools/content/
    tools/content/tests/CullSphereRenderTests.cpp
    tools/content/tests/DemoSceneRenderTests.cpp
    tools/content/tests/ParticleRenderTests.cpp
)

# vrdx_unity_groups(<target> GROUP <name> <source>... [GROUP <name> <source>...]...): the target's sources in the
# named batches (relative to the current folder) instead of batches in declaration order, for a folder listed in
# VRDX_UNITY_APART whose files share helper names with some of the others but not with all: each group holds
# files whose file-scope names do not meet. A source of the target in no group is compiled alone.
function(vrdx_unity_groups target)
    if(NOT VRDX_UNITY_BUILD)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
    set(_group "")
    foreach(_item IN LISTS ARGN)
        if(_item STREQUAL "GROUP")
            set(_group "")
        elseif(NOT _group)
            set(_group ${_item})
        else()
            set_source_files_properties(${_item} PROPERTIES UNITY_GROUP ${_group})
            set_property(TARGET ${target} APPEND PROPERTY VRDX_UNITY_GROUPED
                ${CMAKE_CURRENT_SOURCE_DIR}/${_item})
        endif()
    endforeach()
endfunction()

# vrdx_unity_targets(<directory> <out>): every target defined in <directory> and the folders below it.
function(vrdx_unity_targets directory out)
    get_property(_targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(_folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(_folder IN LISTS _folders)
        vrdx_unity_targets(${_folder} _below)
        list(APPEND _targets ${_below})
    endforeach()
    set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# vrdx_unity_apart(): marks the listed sources of every target to be compiled alone. Called once, after the
# last target is defined.
function(vrdx_unity_apart)
    if(NOT VRDX_UNITY_BUILD)
        return()
    endif()
    set(_apart "")
    set(_apartFolders "")
    foreach(_file IN LISTS VRDX_UNITY_APART)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${_file})
            message(FATAL_ERROR "VRDX_UNITY_APART lists ${_file}, which does not exist")
        endif()
        if(_file MATCHES "/$")
            string(REGEX REPLACE "/$" "" _file ${_file})
            list(APPEND _apartFolders ${PROJECT_SOURCE_DIR}/${_file})
        else()
            list(APPEND _apart ${PROJECT_SOURCE_DIR}/${_file})
        endif()
    endforeach()
    vrdx_unity_targets(${PROJECT_SOURCE_DIR} _targets)
    foreach(_target IN LISTS _targets)
        get_property(_type TARGET ${_target} PROPERTY TYPE)
        if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
            continue()
        endif()
        get_property(_sources TARGET ${_target} PROPERTY SOURCES)
        get_property(_folder TARGET ${_target} PROPERTY SOURCE_DIR)
        get_property(_grouped TARGET ${_target} PROPERTY VRDX_UNITY_GROUPED)
        foreach(_source IN LISTS _sources)
            get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${_folder})
            get_filename_component(_pathFolder ${_path} DIRECTORY)
            if(_path IN_LIST _grouped)
                continue()
            endif()
            if(_path IN_LIST _apart OR _pathFolder IN_LIST _apartFolders)
                set_source_files_properties(${_path} TARGET_DIRECTORY ${_target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
endfunction()
