#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GLibSource.h"
#include "LinuxHandles.h"

namespace tvl {

// Watches a folder and every folder below it, and tells once a burst of changes has settled:
// an editor's save (a temporary file, a rename, a write) or a build's output is one change.
// Hidden entries and editor backups ("name~") are not the site's. Main thread only.
class SiteWatcher {
 public:
  // `changed` gets the path of the last file that changed in the burst.
  SiteWatcher(std::filesystem::path root, std::function<void(const std::filesystem::path&)> changed);
  ~SiteWatcher();
  SiteWatcher(const SiteWatcher&) = delete;
  SiteWatcher& operator=(const SiteWatcher&) = delete;

 private:
  void watch(const std::filesystem::path& folder);
  void event(GFile* file, GFileMonitorEvent type);
  static bool ignored(const std::filesystem::path& path);

  std::function<void(const std::filesystem::path&)> changed_;
  std::vector<GRef<GFileMonitor>> monitors_;
  std::vector<SignalConnection> connections_;
  std::filesystem::path last_;
  GLibSource settle_;
};

}  // namespace tvl
