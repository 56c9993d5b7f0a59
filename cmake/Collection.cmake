# Helpers shared by every folder's CMakeLists.txt.
#
# collection_library(NAME [STATIC] [SOURCES_DIR dir] [DEPS a b ...] [PRIVATE_DEPS ...])
#   A shared library (static with STATIC) from every .cpp below SOURCES_DIR (default: src),
#   with include/ as its public include folder.
# collection_tests(NAME [DIR dir] [UNITY | NO_UNITY] DEPS a b ...)
#   One test executable NAME from every .cpp in DIR (default: tests), registered with CTest as
#   one test that runs with its own folder as working directory. TEST_DATA_DIR points at
#   DIR/data for fixtures. The sources of a folder with more than one are compiled a few at a
#   time as one source each (a unity build: much less compile time; UNITY says so explicitly),
#   so a folder's test sources do not define the same file-local names; a source that must
#   stay alone gets the source file property SKIP_UNITY_BUILD_INCLUSION, a folder whose
#   sources cannot share a unit (system headers' macros against the layer's names) NO_UNITY.
# collection_program(NAME [SOURCES_DIR dir] DEPS ...)
#   A program from every .cpp below SOURCES_DIR; its name is added to the deliverables list
#   that ./run prints.
#
# Every target reuses a precompiled header (cmake/Pch.cmake): the helpers' targets when their
# folder has been read, the others at the end of the top-level CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/Pch.cmake)
option(COLLECTION_UNITY "Unity builds of the test executables (all but those marked NO_UNITY)" ON)

function(collection_library name)
  cmake_parse_arguments(A "STATIC" "SOURCES_DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR src)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${A_SOURCES_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${A_SOURCES_DIR}/*.c)
  if(A_STATIC)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} SHARED ${srcs})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${A_SOURCES_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY COLLECTION_DELIVERABLES "${name}")
  if(COLLECTION_PCH AND name STREQUAL "vcl")
    # The control layer compiles its own precompiled header (the layers below it and its own
    # main headers).
    collection_precompile(${name} ${COLLECTION_PCH_STD} ${COLLECTION_PCH_LAYERS})
    collection_pch_quiet(${name})
  else()
    collection_use_pch(LIBRARY ${name})
  endif()
endfunction()

function(collection_tests name)
  cmake_parse_arguments(A "UNITY;NO_UNITY" "DIR" "DEPS" ${ARGN})
  if(NOT COLLECTION_TESTS)
    return()
  endif()
  if(NOT A_DIR)
    set(A_DIR tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a module whose tests are not written yet
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  # Shared test support (a temporary settings root, file and command helpers).
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../testing/include)
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}"
    TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/data"
    TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/bin"
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  collection_use_pch(TESTS ${name})
  list(LENGTH srcs count)
  if(COLLECTION_UNITY AND NOT A_NO_UNITY AND (A_UNITY OR count GREATER 1))
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    # A source included into a unity source is no main file: GCC would warn about every test
    # fixture in an anonymous namespace.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

function(collection_program name)
  cmake_parse_arguments(A "" "SOURCES_DIR" "DEPS" ${ARGN})
  if(NOT A_SOURCES_DIR)
    set(A_SOURCES_DIR .)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_SOURCES_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY COLLECTION_PROGRAMS "${name}")
endfunction()

# collection_resources(TARGET RESDIR)
#   Embeds the resource folder RESDIR (relative to the current source folder) into TARGET at
#   build time: the rescomp tool turns it into a blob in the module's ".collection_res"
#   section and a source that registers it with the run-time library when the module loads.
#   The folder convention is in docs/RESOURCES.md.
function(collection_resources target resdir)
  if(NOT IS_ABSOLUTE "${resdir}")
    set(resdir ${CMAKE_CURRENT_SOURCE_DIR}/${resdir})
  endif()
  if(NOT TARGET rescomp)
    add_executable(rescomp ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/rescomp/rescomp.cpp)
    set_target_properties(rescomp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  file(GLOB_RECURSE res_files CONFIGURE_DEPENDS ${resdir}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  add_custom_command(
    OUTPUT ${out}.cpp ${out}.bin
    COMMAND rescomp ${resdir} ${out}.bin ${out}.cpp ${target}
    DEPENDS rescomp ${res_files}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  # A target of its own runs the command, so that the target may live in another folder.
  add_custom_target(${target}_resources DEPENDS ${out}.cpp ${out}.bin)
  add_dependencies(${target} ${target}_resources)
  set_source_files_properties(${out}.cpp TARGET_DIRECTORY ${target} PROPERTIES
    GENERATED ON OBJECT_DEPENDS ${out}.bin SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE ${out}.cpp)
  if(NOT target STREQUAL "rtl")
    target_link_libraries(${target} PRIVATE rtl)
  endif()
endfunction()

# collection_fuzz(NAME [SOURCE harness.cpp] [CORPUS dir ...] [DEPS a b ...] [INCLUDES dir ...]
#                 [SOURCES extra.cpp ...])
#   A fuzz target over one reader of outside input. The harness (default fuzz/NAME.cpp)
#   defines LLVMFuzzerTestOneInput; its corpus (default the folder fuzz/NAME beside it) holds
#   the seeds and every input that ever made it fail, kept as regression inputs.
#   - Always (with the tests): NAME_replay, the harness with a plain main that feeds it every
#     file of the corpus, registered with CTest as NAME, so the default compiler replays them.
#   - With -DCOLLECTION_FUZZ=ON under clang (scripts/fuzz configures that build): NAME, the
#     libFuzzer executable; that build compiles everything with coverage, ASan and UBSan.
#   The target and its corpus folders are listed in fuzz_targets.txt for scripts/fuzz.
function(collection_fuzz name)
  cmake_parse_arguments(A "" "SOURCE" "CORPUS;DEPS;INCLUDES;SOURCES" ${ARGN})
  if(NOT A_SOURCE)
    set(A_SOURCE fuzz/${name}.cpp)
  endif()
  if(NOT A_CORPUS)
    set(A_CORPUS fuzz/${name})
  endif()
  set(corpus)
  foreach(dir ${A_CORPUS})
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endif()
    list(APPEND corpus ${dir})
  endforeach()
  set(support ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../testing/include)
  if(COLLECTION_FUZZ)
    add_executable(${name} ${A_SOURCE} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    target_include_directories(${name} PRIVATE ${A_INCLUDES} ${support})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    string(REPLACE ";" "," corpus_text "${corpus}")
    set_property(GLOBAL APPEND PROPERTY COLLECTION_FUZZ_TARGETS "${name} ${corpus_text}")
  endif()
  if(COLLECTION_TESTS)
    add_executable(${name}_replay ${A_SOURCE} ${A_SOURCES}
                   ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../testing/src/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${A_DEPS})
    target_include_directories(${name}_replay PRIVATE ${A_INCLUDES} ${support})
    set_source_files_properties(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../testing/src/FuzzReplayMain.cpp
                                TARGET_DIRECTORY ${name}_replay PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name}_replay ${corpus} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
