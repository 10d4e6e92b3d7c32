#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace tvl {

// Loads the service modules that config.xml names and registers the classes they offer. A
// module comes only from inside the application folder, and each is loaded once per process;
// a class of a module never replaces one the host has already.
class TVLServiceModules {
 public:
  explicit TVLServiceModules(const Platform& platform) : platform_(platform) {}

  // Why the module at `library` (relative to the application folder) gives the host no class
  // `className`, as a line that names the module; nothing when it does.
  std::optional<std::string> load(const std::string& library, const std::string& className) const;
  // Whether a module's path, as config.xml gives it, may name a file of the folder: relative
  // and without "..". Links are judged on the file itself.
  static bool namesAFileInside(const std::filesystem::path& library);

 private:

  const Platform& platform_;
};

}  // namespace tvl
