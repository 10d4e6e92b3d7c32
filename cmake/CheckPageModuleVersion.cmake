# Fails unless the page module says the host's version: they are released as one.
# cmake -DMODULE=js/tavolin.js -DVERSION=x.y.z -P CheckPageModuleVersion.cmake
file(READ ${MODULE} text)
string(REGEX MATCH "version: '([^']*)'" found "${text}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${MODULE} says version '${CMAKE_MATCH_1}'; the host is ${VERSION}")
endif()
