#pragma once

#include <filesystem>

namespace tvl {

// The application's own folders. Each exists once asked for.
class AppFolders {
 public:
  virtual ~AppFolders() = default;

  virtual std::filesystem::path documentsFolder() = 0;
  virtual std::filesystem::path libraryFolder() = 0;
  // Private to this application and user; the host empties it at termination.
  virtual std::filesystem::path temporaryFolder() = 0;
};

}  // namespace tvl
