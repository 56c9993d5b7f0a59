# Precompiled headers: a few host targets compile the headers that most sources of a kind
# include (the standard library for all; GoogleTest for the tests; the layers up to the
# control layer for what builds on it), and every test executable, library and program
# reuses one of them. A header parsed once instead of in every source saves most of the
# front end's time.
#
# COLLECTION_PCH defaults to ON without a compiler launcher and to OFF with one (ccache does
# not cache sources built with a precompiled header unless told to be sloppy about it, and
# its hits are worth more). Configure with -DCOLLECTION_PCH=ON to build as CI does.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(collection_pch_default OFF)
else()
  set(collection_pch_default ON)
endif()
option(COLLECTION_PCH "Precompiled headers for the tests and the libraries above the control layer"
       ${collection_pch_default})

set(COLLECTION_PCH_STD
    <algorithm> <array> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <optional> <set> <sstream> <string> <string_view> <thread>
    <unordered_map> <utility> <vector>)
# GoogleTest alone: no test uses gmock, and a larger header costs every source that loads it.
set(COLLECTION_PCH_GTEST <gtest/gtest.h>)
# The headers every layer up to the control layer shows its users.
set(COLLECTION_PCH_LAYERS
    <rtl/Types.h> <rtl/Strings.h> <rtl/Exceptions.h> <rtl/Files.h> <rtl/Paths.h>
    <rtl/StringList.h> <rtl/Streams.h> <rtl/DateTime.h>
    <classes/Component.h> <classes/Persistent.h> <classes/Streaming.h> <classes/TypInfo.h>
    <gdi/Gdi.h> <gdi/Canvas.h> <gdi/Graphics.h>
    <win/Windows.h> <win/Window.h> <win/Messages.h>
    <vcl/Controls.h> <vcl/Forms.h> <vcl/StdCtrls.h> <vcl/ExtCtrls.h> <vcl/ComCtrls.h>
    <vcl/Dialogs.h> <vcl/Menus.h> <vcl/Buttons.h> <vcl/Grids.h>)

# Compiles the headers given after target into its own precompiled header (C++ sources only).
function(collection_precompile target)
  set(headers ${ARGN})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Whether target links (directly or through others) to dependency.
function(collection_links_to out target dependency)
  get_property(known GLOBAL PROPERTY COLLECTION_LINKS_${target}_${dependency} SET)
  if(known)
    get_property(answer GLOBAL PROPERTY COLLECTION_LINKS_${target}_${dependency})
    set(${out} ${answer} PARENT_SCOPE)
    return()
  endif()
  set(answer FALSE)
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(lib IN LISTS links)
      if(lib STREQUAL dependency)
        set(answer TRUE)
        break()
      endif()
      if(TARGET ${lib} AND NOT lib MATCHES "::")
        collection_links_to(sub ${lib} ${dependency})
        if(sub)
          set(answer TRUE)
          break()
        endif()
      endif()
    endforeach()
    # Remembered only for a target that exists: one named before it is made may link later.
    set_property(GLOBAL PROPERTY COLLECTION_LINKS_${target}_${dependency} ${answer})
  endif()
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

# The host a target of a kind (TESTS, LIBRARY or PROGRAM) reuses, created the first time it is asked
# for; empty when none fits.
function(collection_pch_host out kind target)
  set(${out} "" PARENT_SCOPE)
  if(NOT COLLECTION_PCH)
    return()
  endif()
  # What builds on the control layer gets its headers as well; everything else (the layers
  # below it, and what uses only those) the standard library's.
  set(flavour base)
  if(TARGET vcl)
    collection_links_to(with_vcl ${target} vcl)
    if(with_vcl)
      set(flavour vcl)
    endif()
  endif()
  if(kind STREQUAL "TESTS")
    set(host collection_pch_tests_${flavour})
  elseif(kind STREQUAL "PROGRAM")
    set(host collection_pch_programs_${flavour})
  else()
    set(host collection_pch_library_${flavour})
  endif()
  if(NOT TARGET ${host})
    set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/host.cpp)
    set(headers ${COLLECTION_PCH_STD})
    if(flavour STREQUAL "vcl")
      list(APPEND headers ${COLLECTION_PCH_LAYERS})
    endif()
    if(kind STREQUAL "TESTS")
      # An executable, so that it compiles with the tests' flags (-fPIE).
      add_executable(${host} EXCLUDE_FROM_ALL ${source})
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
      list(PREPEND headers ${COLLECTION_PCH_GTEST})
    elseif(kind STREQUAL "PROGRAM")
      # An executable as well (-fPIE), without GoogleTest.
      add_executable(${host} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/program_host.cpp)
    else()
      # An object library: compiled as position-independent code like the shared libraries,
      # without the <target>_EXPORTS macro of a shared library (a macro defined for the
      # header's compilation must be defined alike wherever the header is reused).
      add_library(${host} OBJECT EXCLUDE_FROM_ALL ${source})
      set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(flavour STREQUAL "vcl")
      target_link_libraries(${host} PRIVATE vcl)
    endif()
    collection_precompile(${host} ${headers})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# Whether a library linked straight to target brings compile flags that a precompiled header
# must have been made with (pkg-config's -D_REENTRANT, -pthread): such a target makes its own.
function(collection_pch_own_flags out target)
  set(answer FALSE)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS links)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(imported)
        get_target_property(options ${lib} INTERFACE_COMPILE_OPTIONS)
        get_target_property(definitions ${lib} INTERFACE_COMPILE_DEFINITIONS)
        if("${options};${definitions}" MATCHES "_REENTRANT|-pthread")
          set(answer TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

# GCC 12 reports its bogus array-bounds, restrict and string-operation warnings about inlined
# std::string code (which it keeps quiet as system headers) once the headers come from a
# precompiled header.
function(collection_pch_quiet target)
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds;-Wno-restrict;-Wno-stringop-overflow;-Wno-stringop-overread>")
endfunction()

function(collection_use_pch_now kind target)
  collection_pch_host(host ${kind} ${target})
  if(NOT host)
    return()
  endif()
  collection_pch_quiet(${target})
  collection_pch_own_flags(own ${target})
  if(own)
    get_target_property(headers ${host} PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()

# Decided when the folder's CMakeLists.txt has been read, so that the libraries linked after
# the helper's call count too.
function(collection_use_pch kind target)
  if(COLLECTION_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL collection_use_pch_now [[${kind}]] [[${target}]])")
  endif()
endfunction()

# Every other target (programs, benchmarks, tools, test peers and fixtures, libraries made
# with add_library) reuses the headers of its kind too: called once the whole tree has been
# read.
function(collection_use_pch_rest)
  if(NOT COLLECTION_PCH OR NOT TARGET vcl)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(own OR reused OR target MATCHES "^collection_pch_" OR target STREQUAL "vcl")
        continue()
      endif()
      if(type STREQUAL "EXECUTABLE")
        set(kind PROGRAM)
      elseif(type MATCHES "^(SHARED|MODULE|STATIC|OBJECT)_LIBRARY$")
        get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
        if(NOT pic)
          continue()
        endif()
        set(kind LIBRARY)
      else()
        continue()
      endif()
      # One that needs other compile flags would compile a header of its own: not worth it
      # for the few sources of such a target.
      collection_pch_own_flags(flags ${target})
      if(NOT flags)
        collection_use_pch_now(${kind} ${target})
      endif()
    endforeach()
  endwhile()
endfunction()
