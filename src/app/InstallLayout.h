#pragma once

#include <filesystem>

namespace tvl {

// Where the launcher's parts are, found from the launcher itself: beside it as `cmake --install`
// and the Debian package lay them out, or as the build tree holds them. No path of the build is
// compiled in.
class InstallLayout {
 public:
  // The launcher's own file.
  static std::filesystem::path launcher();
  // The folder of the module WebKit loads into its web processes ($TAVOLIN_WEB_PROCESS_DIR when
  // set); empty when there is none, and pages then play no media of the app scheme.
  static std::filesystem::path webProcessDirectory();
};

}  // namespace tvl
