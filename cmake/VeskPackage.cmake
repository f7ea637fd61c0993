# SPDX-License-Identifier: Apache-2.0
# Debian packages (cpack -G DEB): libvesk0 (the four shared libraries), libvesk-dev
# (headers, the CMake package, the pkg-config files and the development links) and
# vesk-tools (the palisar tool and the dialog gallery). The libraries' dependencies
# are read from the binaries by dpkg-shlibdeps; the other two name theirs.
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "The Vesk developers")
set(CPACK_PACKAGE_CONTACT "The Vesk developers <vesk@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Security and runtime libraries for a 3270 terminal emulator")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Packages carry no debugging data; it would make them several times larger.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvesk${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Palisar, Quenor and the Vesk platform: shared libraries\n Palisar opens a host line and upgrades it to TLS, checks server certificates against a\n local certificate database with revocation lists and shows the certificate dialogs;\n Quenor holds the runtime: catalogue, dates, trace files, keyboard mapping, DDE-style\n conversations over D-Bus and the download window.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The headers include OpenSSL's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libssl-dev (>= 3.0)")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Palisar, Quenor and the Vesk platform: development files\n Headers, the CMake package Vesk (find_package(Vesk CONFIG)) and pkg-config files\n (palisar, quenor, vesk-platform, vesk-platform-qt).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vesk-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
# The tools call OpenSSL themselves (the demo's authority), and its command runs the demo's
# host; everything else they load comes with the libraries' package. (dpkg-shlibdeps cannot
# serve here: it would look for the libraries of the package being built among those installed.)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libssl3 (>= 3.0), openssl")
if(VESK_SANITIZE)
  string(APPEND CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ", libasan8, libubsan1")
endif()
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "Palisar, Quenor and the Vesk platform: tools\n palisar opens host lines and administers certificates as an emulator would;\n vesk-gallery shows the libraries' dialogs.")

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "Shared libraries")
cpack_add_component(development DISPLAY_NAME "Development files" DEPENDS runtime)
cpack_add_component(tools DISPLAY_NAME "Tools" DEPENDS runtime)
