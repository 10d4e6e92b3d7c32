/*
 * Declares a string settings store that answers from memory and writes to its file only on
 * request.
 */
#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/UserDefaults.h"

namespace tvl {

// User defaults kept as a key file (group "Defaults").
class KeyFileUserDefaults : public UserDefaults {
 public:
  explicit KeyFileUserDefaults(std::filesystem::path file);

  std::optional<std::string> stringForKey(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  bool synchronize() override;

 private:
  std::filesystem::path file_;
  // Guards values_; mutable because the const stringForKey locks it too.
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace tvl
