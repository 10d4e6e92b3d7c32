#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl {

// The instance of an application that already runs in this session, as seen on the session bus.
class RunningInstance {
 public:
  // The action whose state is the folder an instance runs; every instance exports it.
  static constexpr const char* kFolderAction = "tavolin-app-folder";

  // Nothing when no instance of `applicationId` runs.
  static std::optional<RunningInstance> find(const std::string& applicationId);

  // The folder it runs; nothing when it does not say.
  const std::optional<std::string>& folder() const { return folder_; }

  // Hands the URLs over (or brings it to the front when there are none); false when it no
  // longer runs.
  bool handOver(const std::vector<std::string>& urls) const;

 private:
  RunningInstance(std::string applicationId, std::optional<std::string> folder)
      : applicationId_(std::move(applicationId)), folder_(std::move(folder)) {}

  std::string applicationId_;
  std::optional<std::string> folder_;
};

}  // namespace tvl
