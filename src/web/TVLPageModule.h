#pragma once

#include <string>
#include <string_view>

namespace tvl {

class SchemeTask;

// The page module built into the host, the one new sites get a copy of. A site without a
// tavolin.js of its own is answered with it, so that a site runs from its source folder and its
// module is the host's own version.
class TVLPageModule {
 public:
  static std::string_view source();
  // Whether a request for `path`, a URL path of the app scheme, asks for the module.
  static bool isModulePath(const std::string& path);
  // Answers the task with the module.
  static void answer(SchemeTask& task);
};

}  // namespace tvl
