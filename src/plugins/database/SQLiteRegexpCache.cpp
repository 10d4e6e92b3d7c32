/*
 * Looks patterns up in a fixed array whose filled slots stay packed at the front, so searches and
 * listings stop at the first empty one.
 */
#include "plugins/database/SQLiteRegexpCache.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace tvl {

SQLiteRegexpCache::~SQLiteRegexpCache() {
  for (auto& slot : slots_) release(slot);
}

void SQLiteRegexpCache::release(Slot& slot) {
  if (!slot.pattern) return;
  regfree(&slot.compiled);
  std::free(slot.pattern);
  slot.pattern = nullptr;
}

// Earlier slots shift back one place: with index 2, A B C becomes C A B. The returned pointer
// addresses slot 0, which a later call may refill.
const regex_t* SQLiteRegexpCache::moveToFront(std::size_t index) {
  Slot hit = slots_[index];
  for (std::size_t i = index; i > 0; --i) slots_[i] = slots_[i - 1];
  slots_[0] = hit;
  return &slots_[0].compiled;
}

const regex_t* SQLiteRegexpCache::compiledPattern(const char* pattern, std::string& error) {
  for (std::size_t i = 0; i < kSlotCount && slots_[i].pattern; ++i) {
    if (std::strcmp(slots_[i].pattern, pattern) == 0) return moveToFront(i);
  }
  Slot fresh;
  if (regcomp(&fresh.compiled, pattern, REG_EXTENDED) != 0) {
    char* text = sqlite3_mprintf("%s: invalid", pattern);
    error = text ? text : "out of memory";
    sqlite3_free(text);
    return nullptr;
  }
  fresh.pattern = strdup(pattern);
  if (!fresh.pattern) {
    regfree(&fresh.compiled);
    error = "strdup: ENOMEM";
    return nullptr;
  }
  ++compileCount_;
  // The last slot holds the least recently used pattern, or none until 16 are cached. Evicting
  // only after compiling and copying succeed leaves the cache unchanged on failure.
  release(slots_[kSlotCount - 1]);
  slots_[kSlotCount - 1] = fresh;
  return moveToFront(kSlotCount - 1);
}

std::vector<std::string> SQLiteRegexpCache::patterns() const {
  std::vector<std::string> texts;
  for (const auto& slot : slots_) {
    if (!slot.pattern) break;
    texts.emplace_back(slot.pattern);
  }
  return texts;
}

}  // namespace tvl
