#pragma once

#include <string>

#include "platform/AppFolders.h"

namespace tvl {

// $XDG_DATA_HOME/<id>/{Documents,Library} and a temporary folder of this application and user
// under $XDG_RUNTIME_DIR (or the system's temporary folder), never that folder itself.
class XdgAppFolders : public AppFolders {
 public:
  // With a root, every folder lives below it (tests).
  explicit XdgAppFolders(std::string applicationId, std::filesystem::path root = {});

  std::filesystem::path documentsFolder() override;
  std::filesystem::path libraryFolder() override;
  std::filesystem::path temporaryFolder() override;
  // The temporary folder's own name; the application id unless set.
  void setTemporaryFolderName(std::string name) { temporaryName_ = std::move(name); }

 private:
  std::filesystem::path dataFolder() const;
  static std::filesystem::path made(std::filesystem::path folder);

  std::string applicationId_;
  std::filesystem::path root_;
  std::string temporaryName_;
};

}  // namespace tvl
