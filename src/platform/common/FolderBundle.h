#pragma once

#include "platform/Bundle.h"

namespace tvl {

// An application folder on disk.
class FolderBundle : public Bundle {
 public:
  explicit FolderBundle(std::filesystem::path root);

  std::filesystem::path bundlePath() const override { return root_; }
  std::optional<std::filesystem::path> pathForResource(
      const std::string& name, const std::string& type,
      const std::string& directory) const override;
  const nlohmann::json& infoDictionary() const override { return info_; }

 private:
  std::filesystem::path root_;
  nlohmann::json info_;
};

}  // namespace tvl
