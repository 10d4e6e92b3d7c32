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
  // Why Info.json could not be taken ("LINE:COLUMN: what"), when it is there and could not.
  const std::optional<std::string>& infoDictionaryProblem() const { return problem_; }

 private:
  void readInfoDictionary();

  std::filesystem::path root_;
  nlohmann::json info_ = nlohmann::json::object();
  std::optional<std::string> problem_;
};

}  // namespace tvl
