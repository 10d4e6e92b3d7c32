/*
 * Keeps string settings in a map that is filled once from a GLib key file at construction. Reads
 * and writes after that touch only the map, under the mutex, and a changed value reaches the disk
 * only when synchronize() writes the whole map back.
 */
#include "KeyFileUserDefaults.h"

#include <glib.h>

#include "GOwned.h"
#include "GRef.h"

namespace tvl {

namespace {

constexpr const char* kGroup = "Defaults";

}  // namespace

KeyFileUserDefaults::KeyFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  auto keyFile = GRef<GKeyFile>::adopt(g_key_file_new());
  // A file that is missing or cannot be parsed leaves the map empty, and construction still
  // succeeds.
  if (!g_key_file_load_from_file(keyFile.get(), file_.c_str(), G_KEY_FILE_NONE, nullptr)) return;
  gsize count = 0;
  GStrvPtr keys(g_key_file_get_keys(keyFile.get(), kGroup, &count, nullptr));
  for (gsize i = 0; keys && i < count; ++i) {
    GCharPtr value(g_key_file_get_string(keyFile.get(), kGroup, keys.get()[i], nullptr));
    if (value) values_[keys.get()[i]] = value.get();
  }
}

std::optional<std::string> KeyFileUserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void KeyFileUserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

bool KeyFileUserDefaults::synchronize() {
  auto keyFile = GRef<GKeyFile>::adopt(g_key_file_new());
  {
    // The lock covers only the copy into keyFile, so other threads can use the map during the disk
    // write.
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : values_)
      g_key_file_set_string(keyFile.get(), kGroup, key.c_str(), value.c_str());
  }
  // A failure to create the folder is not reported here; the save below then fails and returns
  // false.
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  return g_key_file_save_to_file(keyFile.get(), file_.c_str(), nullptr);
}

}  // namespace tvl
