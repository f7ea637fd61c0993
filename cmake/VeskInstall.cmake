# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` puts below the prefix, and the files that let other builds
# find it: the four libraries (versioned, with their SONAME links), the public
# headers below include/vesk, the tools, the CMake package Vesk and one pkg-config
# file per library. Everything is placed relative to the prefix, so that an install
# into any prefix (or a package unpacked anywhere) works where it lands.
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
set(VESK_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS vesk_platform vesk_platform_qt quenor palisar
        EXPORT VeskTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)

# Public headers only: a private one (_p.h) never leaves the tree, and no public
# header includes one (the install test compiles each installed header alone).
foreach(top IN ITEMS platform quenor palisar)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${top}/*.h)
  list(FILTER headers EXCLUDE REGEX "_p\\.h$")
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${header} DESTINATION ${VESK_INSTALL_INCLUDEDIR}/${folder} COMPONENT development)
  endforeach()
endforeach()
install(DIRECTORY ${VESK_GENERATED_INCLUDE_DIR}/ DESTINATION ${VESK_INSTALL_INCLUDEDIR} COMPONENT development)

if(TARGET palisar_tool)
  # The tools find the libraries through their own place, never the build tree.
  file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(palisar_tool gallery_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  install(TARGETS palisar_tool gallery_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

# The CMake package: find_package(Vesk CONFIG) gives Vesk::platform, Vesk::platform-qt,
# Vesk::quenor and Vesk::palisar.
install(EXPORT VeskTargets NAMESPACE Vesk:: DESTINATION ${VESK_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/VeskConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/VeskConfig.cmake
                              INSTALL_DESTINATION ${VESK_CMAKE_DIR})
# The libraries keep their binary interface within a major version, as the SONAME says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/VeskConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/VeskConfig.cmake ${PROJECT_BINARY_DIR}/package/VeskConfigVersion.cmake
        DESTINATION ${VESK_CMAKE_DIR} COMPONENT development)

# pkg-config: each file names what its library's headers and code need, so that
# `pkg-config --cflags --libs palisar` alone compiles and links. The prefix is
# found from the file's own place.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(VESK_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
foreach(pc IN ITEMS vesk-platform vesk-platform-qt quenor palisar)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/${pc}.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${pc}.pc DESTINATION ${VESK_PKGCONFIG_DIR} COMPONENT development)
endforeach()

# The licence and the changes go with the libraries.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)
