#include "app/SiteWatcher.h"

#include "platform/MainThread.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {
// Long enough to take in one save of an editor, short enough to feel at once.
constexpr std::chrono::milliseconds kSettle{150};
}  // namespace

SiteWatcher::SiteWatcher(fs::path root, std::function<void(const fs::path&)> changed)
    : changed_(std::move(changed)) {
  TVL_ASSERT_MAIN_THREAD();
  watch(root);
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error)) {
    // A skipped folder is not descended into either, so a file in ".git" raises no events here.
    if (ignored(it->path())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(error)) watch(it->path());
  }
}

SiteWatcher::~SiteWatcher() = default;

void SiteWatcher::watch(const fs::path& folder) {
  auto file = GRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
  auto monitor = GRef<GFileMonitor>::adopt(
      g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
  if (!monitor) return;
  connections_.push_back(connectSignal<void, GFile*, GFile*, GFileMonitorEvent>(
      monitor.get(), "changed", [this](GFile* changed, GFile* other, GFileMonitorEvent type) {
        // A rename is the save of its target: editors write a hidden temporary file and rename
        // it over the page.
        if (type == G_FILE_MONITOR_EVENT_RENAMED && other) changed = other;
        event(changed, type);
      }));
  monitors_.push_back(std::move(monitor));
}

void SiteWatcher::event(GFile* file, GFileMonitorEvent type) {
  GCharPtr raw(g_file_get_path(file));
  if (!raw) return;
  fs::path path(raw.get());
  if (ignored(path) || type == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED) return;
  std::error_code error;
  if (type == G_FILE_MONITOR_EVENT_CREATED && fs::is_directory(path, error)) watch(path);
  last_ = path;
  // The new timer takes the place of the pending one: events at 0, 100 and 200 ms give one call at
  // about 350 ms, with the path of the third.
  settle_ = GLibSource::timeout(kSettle, [this] {
    changed_(last_);
    return false;
  });
}

bool SiteWatcher::ignored(const fs::path& path) {
  std::string name = path.filename().string();
  return name.empty() || name.front() == '.' || name.back() == '~';
}

}  // namespace tvl
