#include "platform/common/KeyFileUserDefaults.h"

#include <glib.h>

#include <memory>

namespace tvl {

namespace {

constexpr const char* kGroup = "Defaults";

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};

}  // namespace

KeyFileUserDefaults::KeyFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  std::unique_ptr<GKeyFile, KeyFileDeleter> keyFile(g_key_file_new());
  if (!g_key_file_load_from_file(keyFile.get(), file_.c_str(), G_KEY_FILE_NONE, nullptr)) return;
  gsize count = 0;
  gchar** keys = g_key_file_get_keys(keyFile.get(), kGroup, &count, nullptr);
  for (gsize i = 0; keys && i < count; ++i) {
    if (gchar* value = g_key_file_get_string(keyFile.get(), kGroup, keys[i], nullptr)) {
      values_[keys[i]] = value;
      g_free(value);
    }
  }
  g_strfreev(keys);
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
  std::unique_ptr<GKeyFile, KeyFileDeleter> keyFile(g_key_file_new());
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : values_)
      g_key_file_set_string(keyFile.get(), kGroup, key.c_str(), value.c_str());
  }
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  return g_key_file_save_to_file(keyFile.get(), file_.c_str(), nullptr);
}

}  // namespace tvl
