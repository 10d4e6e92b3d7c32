# What `cmake --install` puts under a prefix, and the Debian package of the host made from it
# (`cpack`, or `cmake --build BUILD --target package`).
# The host's package, tavolin, holds what runs; tavolin-dev the SDK (cmake/Sdk.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME host)
set(TAVOLIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavolin)

install(TARGETS tavolin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavolin-web-process LIBRARY DESTINATION ${TAVOLIN_WEB_PROCESS_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/js/tavolin.js ${PROJECT_SOURCE_DIR}/js/tavolin.d.ts
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavolin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${TAVOLIN_DOC_DIR})

# Debian wants the changelog compressed at the highest level, without a time stamp.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(tavolin_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${TAVOLIN_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavolin-dev COMPONENT dev)

# Modules built with one version of the SDK's ABI run on every host that provides it.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/runtime/TVLModule.h abi_line REGEX "^#define TAVOLIN_SDK_ABI ")
string(REGEX REPLACE ".* " "" TAVOLIN_SDK_ABI "${abi_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL host dev)
set(CPACK_PACKAGE_NAME tavolin)
set(CPACK_DEBIAN_HOST_PACKAGE_NAME tavolin)
set(CPACK_DEBIAN_HOST_PACKAGE_PROVIDES tavolin-sdk-abi-${TAVOLIN_SDK_ABI})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME tavolin-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "tavolin (= ${PROJECT_VERSION}), nlohmann-json3-dev (>= 3.11), libfmt-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "The SDK of Tavolin: the headers and the CMake package (find_package(Tavolin),\n"
    "target Tavolin::sdk) that a native service of an application folder is\n"
    "built against. The host loads such service modules from the folder at\n"
    "start-up.")
string(JOIN "" CPACK_DEBIAN_DEV_DESCRIPTION ${CPACK_DEBIAN_DEV_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavolin developers <maintainers@tavolin.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "native host of hybrid web applications")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavolin runs an application folder (a web site with config.xml and\n"
    "Info.json) as a desktop application: full-screen in a WebKitGTK web view\n"
    "in a GTK 4 window, its files served over a private URL scheme, and native\n"
    "services (a database, device facts, dialogs, sharing and more) for its\n"
    "scripts through one bridge.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_COMPONENT_HOST_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Media playback in pages and the host's own sounds, and the desktop's portals (mail, location).
set(CPACK_DEBIAN_HOST_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-good, libgtk-4-media-gstreamer, xdg-desktop-portal")
# --headless runs and WebDriver.
set(CPACK_DEBIAN_HOST_PACKAGE_SUGGESTS "xvfb, xauth, dbus, webkit2gtk-driver")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
