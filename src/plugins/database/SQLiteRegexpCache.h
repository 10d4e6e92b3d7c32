#pragma once

#include <regex.h>

#include <array>
#include <string>
#include <vector>

namespace tvl {

// The compiled POSIX patterns of one connection, most recently used first. The engine runs
// one call at a time per connection, so the cache has no lock of its own.
class SQLiteRegexpCache {
 public:
  static constexpr std::size_t kSlotCount = 16;

  SQLiteRegexpCache() = default;
  ~SQLiteRegexpCache();
  SQLiteRegexpCache(const SQLiteRegexpCache&) = delete;
  SQLiteRegexpCache& operator=(const SQLiteRegexpCache&) = delete;

  // The compiled form of `pattern`, moved to the front; compiled and cached when it is new.
  // Null with `error` set when the pattern does not compile or memory runs out.
  const regex_t* compiledPattern(const char* pattern, std::string& error);

  // The cached pattern texts, most recently used first.
  std::vector<std::string> patterns() const;
  // How many patterns were compiled since the cache was made.
  unsigned compileCount() const { return compileCount_; }

 private:
  struct Slot {
    char* pattern = nullptr;  // owned copy (strdup); null when the slot is empty
    regex_t compiled;
  };

  static void release(Slot& slot);
  const regex_t* moveToFront(std::size_t index);

  std::array<Slot, kSlotCount> slots_{};
  unsigned compileCount_ = 0;
};

}  // namespace tvl
