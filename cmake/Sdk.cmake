# The SDK: what a native service built outside the host's tree compiles against, and the
# launcher's side of the bargain, the symbols such a module resolves against when it loads.
include(CMakePackageConfigHelpers)

# The headers a service includes, under the spellings of the sources; everything they include
# is in the list too (scripts/check-layers holds them to it).
set(TAVOLIN_SDK_HEADERS
  platform/BackgroundQueue.h
  platform/JSONNesting.h
  platform/NotificationCenter.h
  platform/Platform.h
  platform/RunLoop.h
  runtime/TVLArgument.h
  runtime/TVLBase64.h
  runtime/TVLCommandDelegate.h
  runtime/TVLInvokedUrlCommand.h
  runtime/TVLJSON.h
  runtime/TVLLog.h
  runtime/TVLModule.h
  runtime/TVLPlugin.h
  runtime/TVLPluginResult.h
  runtime/TVLSettings.h
)
set(TAVOLIN_SDK_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tavolin)
set(TAVOLIN_SDK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavolin)

foreach(header IN LISTS TAVOLIN_SDK_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/src/${header} DESTINATION ${TAVOLIN_SDK_INCLUDE_DIR}/${folder}
          COMPONENT dev)
endforeach()

# Modules link nothing of the host: its symbols are the launcher's, found when the module loads.
add_library(tavolin_sdk INTERFACE)
set_target_properties(tavolin_sdk PROPERTIES EXPORT_NAME sdk)
target_include_directories(tavolin_sdk INTERFACE $<INSTALL_INTERFACE:${TAVOLIN_SDK_INCLUDE_DIR}>)
target_link_libraries(tavolin_sdk INTERFACE nlohmann_json::nlohmann_json fmt::fmt)
target_compile_features(tavolin_sdk INTERFACE cxx_std_20)
install(TARGETS tavolin_sdk EXPORT TavolinTargets COMPONENT dev)
install(EXPORT TavolinTargets NAMESPACE Tavolin:: DESTINATION ${TAVOLIN_SDK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/sdk/TavolinConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/TavolinConfig.cmake INSTALL_DESTINATION ${TAVOLIN_SDK_CMAKE_DIR})
# A module runs only in the host whose SDK it was built with; the loader refuses any other.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/TavolinConfigVersion.cmake
  COMPATIBILITY ExactVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/sdk/TavolinConfig.cmake ${CMAKE_BINARY_DIR}/sdk/TavolinConfigVersion.cmake
        DESTINATION ${TAVOLIN_SDK_CMAKE_DIR} COMPONENT dev)

# Modules resolve against the launcher's symbols (GModule's link flags export them all too, so a
# narrower list would not hold); it holds all of the runtime's and the seam's code, so that a
# module finds what the host itself never calls.
set_target_properties(tavolin PROPERTIES ENABLE_EXPORTS ON)
set_property(TARGET tavolin APPEND PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,tavolin_runtime,tavolin_platform")
