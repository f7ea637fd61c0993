# vesk_library(NAME OUTPUT DIRS dir... DEPENDS lib... [EXCLUDE regex])
#
# Makes an OBJECT target NAME_obj from every .cpp below the given folders and the
# shared library NAME (file OUTPUT) from those objects, linked to the shared
# libraries it DEPENDS on. Test programs link the objects of each library they
# need (NAME_obj and the DEPENDS' _obj) instead of the shared libraries, so they
# reach internal helpers that the shared libraries keep hidden, and each object
# exists once in the program. EXCLUDE drops the sources whose path matches a regex
# (a folder built as a library of its own).
function(vesk_library name output)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name}_obj OBJECT ${sources})
  target_include_directories(${name}_obj PUBLIC ${PROJECT_SOURCE_DIR})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_obj>)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# vesk_link_external(NAME lib...): external libraries NAME's code calls, for both
# the objects (and so the test programs) and the shared library.
function(vesk_link_external name)
  target_link_libraries(${name}_obj PUBLIC ${ARGN})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
