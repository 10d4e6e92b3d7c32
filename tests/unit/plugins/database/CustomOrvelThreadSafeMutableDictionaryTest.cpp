/*
 * Checks a locked dictionary first from one thread, then from eight. The early tests pin down what
 * lookups, copies and comparisons return. The later ones aim at the lock itself, and there a
 * mistake may show as a hang rather than a failed expectation: when a value's deleter calls back
 * into the map, or when two maps are compared in opposite directions at once.
 */
#include "plugins/database/CustomOrvelThreadSafeMutableDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace tvl {
namespace {

using Map = CustomOrvelThreadSafeMutableDictionary<std::string, int>;

TEST(CustomOrvelThreadSafeMutableDictionary, Operations) {
  Map map({1, 2, 3}, {"a", "b", "c"});
  EXPECT_EQ(map.count(), 3u);
  EXPECT_EQ(map.objectForKey("b"), 2);
  EXPECT_EQ(map.objectForKey("z"), std::nullopt);
  map.setObject(20, "b");
  map.addEntriesFromDictionary({{"c", 30}, {"d", 4}});
  map.removeObjectForKey("a");
  map.removeObjectForKey("absent");
  auto keys = map.allKeys();
  // The test relies on no order among keys or values, so both lists are sorted before they are
  // compared.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "c", "d"}));
  auto values = map.allValues();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int>{4, 20, 30}));
  EXPECT_EQ(map.takeObjectForKey("d"), 4);
  EXPECT_EQ(map.takeObjectForKey("d"), std::nullopt);

  Map copy = map.mutableCopy();
  map.setDictionary({{"only", 1}});
  // The copy was taken while "b" and "c" were left and does not follow the replacement made in the
  // original.
  EXPECT_EQ(copy.count(), 2u);
  EXPECT_EQ(map.keyEnumerator(), std::vector<std::string>{"only"});
  map.removeAllObjects();
  EXPECT_EQ(map.count(), 0u);
}

TEST(CustomOrvelThreadSafeMutableDictionary, LockedActionAndEquality) {
  Map map({1}, {"a"});
  map.performLockedWithDictionary(nullptr);
  map.performLockedWithDictionary([](Map::Dictionary& inner) { inner["b"] = inner["a"] + 1; });
  EXPECT_EQ(map.objectForKey("b"), 2);

  Map same = map.copy();
  EXPECT_TRUE(map.isEqual(map));
  EXPECT_TRUE(map.isEqual(same));
  same.setObject(3, "b");
  EXPECT_FALSE(map.isEqual(same));
  // Equal entries are not enough: a plain dictionary with the same content, even the map's own
  // snapshot, does not compare equal.
  EXPECT_FALSE(map.isEqual(std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  EXPECT_FALSE(map.isEqual(map.snapshot()));
}

TEST(CustomOrvelThreadSafeMutableDictionary, ValuesAreReleasedOutsideTheLock) {
  // A value whose destructor uses the map would deadlock if it ran under the lock.
  using Shared = CustomOrvelThreadSafeMutableDictionary<std::string, std::shared_ptr<int>>;
  Shared map;
  struct Probe {
    Shared* map;
    void operator()(int* value) const {
      map->count();
      delete value;
    }
  };
  // After this statement the map holds the last reference, so each removal below runs the deleter:
  // by key, by clearing, and by replacing the whole content.
  map.setObject(std::shared_ptr<int>(new int(1), Probe{&map}), "a");
  map.removeObjectForKey("a");
  map.setObject(std::shared_ptr<int>(new int(2), Probe{&map}), "b");
  map.removeAllObjects();
  map.setObject(std::shared_ptr<int>(new int(3), Probe{&map}), "c");
  map.setDictionary({});
  EXPECT_EQ(map.count(), 0u);
}

TEST(CustomOrvelThreadSafeMutableDictionary, ConcurrentUseKeepsEveryEntry) {
  Map map;
  Map other;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // The thread number in the key keeps threads from overwriting each other, so each reads
        // back its own value, and 8 threads with 500 keys give the 4000 entries expected at the
        // end.
        std::string key = std::to_string(t) + ":" + std::to_string(i);
        map.setObject(i, key);
        EXPECT_EQ(map.objectForKey(key), i);
        // The costly checks run when i is 0, 50 and so on up to 450. `other` stays empty while
        // `map` already holds this key, so the two are unequal from either side.
        if (i % 50 != 0) continue;
        for (const auto& k : map.keyEnumerator()) EXPECT_FALSE(k.empty());
        // Opposite comparisons at once must not block each other.
        EXPECT_FALSE(t % 2 ? map.isEqual(other) : other.isEqual(map));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(map.count(), 4000u);
}

}  // namespace
}  // namespace tvl
