# SPDX-License-Identifier: Apache-2.0
# vesk_library(NAME OUTPUT EXPORT name DIRS dir... DEPENDS lib... [EXCLUDE regex])
#
# Makes an OBJECT target NAME_obj from every .cpp below the given folders and the
# shared library NAME (file OUTPUT) from those objects, linked to the shared
# libraries it DEPENDS on. Test programs link the objects of each library they
# need (NAME_obj and the DEPENDS' _obj) instead of the shared libraries, so they
# reach internal helpers that the shared libraries keep hidden, and each object
# exists once in the program. EXCLUDE drops the sources whose path matches a regex
# (a folder built as a library of its own). The shared library is known to
# consumers as Vesk::EXPORT, inside a build tree and once installed alike.
function(vesk_library name output)
  cmake_parse_arguments(ARG "" "EXCLUDE;EXPORT" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name}_obj OBJECT ${sources})
  target_include_directories(${name}_obj PUBLIC ${PROJECT_SOURCE_DIR} ${VESK_GENERATED_INCLUDE_DIR})
  target_compile_features(${name}_obj PUBLIC cxx_std_20)
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_obj>)
  vesk_shared_library(${name} ${output} ${ARG_EXPORT})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# vesk_shared_library(NAME OUTPUT EXPORT): what every installed library shares: the
# file name, the versioned SONAME (lib<OUTPUT>.so.<major>), the public include
# folders, C++20 for its users, and the alias Vesk::EXPORT.
function(vesk_shared_library name output export)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${output}
    EXPORT_NAME ${export}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    # Installed, a library finds its siblings beside itself (an unpacked package too).
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${VESK_GENERATED_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${VESK_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  add_library(Vesk::${export} ALIAS ${name})
endfunction()

# vesk_link_external(NAME [PUBLIC] lib...): external libraries NAME's code calls, for
# both the objects (and so the test programs) and the shared library. PUBLIC when
# the library's installed headers include theirs, so that users get them too.
function(vesk_link_external name)
  cmake_parse_arguments(ARG "PUBLIC" "" "" ${ARGN})
  target_link_libraries(${name}_obj PUBLIC ${ARG_UNPARSED_ARGUMENTS})
  if(ARG_PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_UNPARSED_ARGUMENTS})
  else()
    target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
  endif()
endfunction()
