#include "platform/common/FolderBundle.h"

#include <fstream>

namespace tvl {

namespace fs = std::filesystem;

FolderBundle::FolderBundle(fs::path root) : root_(std::move(root)) {
  std::ifstream in(root_ / "Info.json");
  if (in) info_ = nlohmann::json::parse(in, nullptr, false);
  if (!info_.is_object()) info_ = nlohmann::json::object();
}

std::optional<fs::path> FolderBundle::pathForResource(const std::string& name,
                                                      const std::string& type,
                                                      const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  std::string file = type.empty() ? name : name + "." + type;
  fs::path relative = fs::path(directory).relative_path() / fs::path(file).relative_path();
  // Names may come from the page; ".." must not lead out of the application folder.
  relative = relative.lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  fs::path path = root_ / relative;
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  return path;
}

}  // namespace tvl
