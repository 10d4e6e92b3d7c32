#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tvl {

// A map whose every operation may be called from any thread. Each operation holds the spin
// lock for that one operation only; the lock is not re-entrant, so an action given to
// performLockedWithDictionary must not call the same map.
template <class Key, class Value>
class CustomOrvelThreadSafeMutableDictionary {
 public:
  using Dictionary = std::unordered_map<Key, Value>;

  CustomOrvelThreadSafeMutableDictionary() : CustomOrvelThreadSafeMutableDictionary(0) {}
  explicit CustomOrvelThreadSafeMutableDictionary(std::size_t capacity) {
    _dictionary.reserve(capacity);
  }
  CustomOrvelThreadSafeMutableDictionary(const std::vector<Value>& objects,
                                         const std::vector<Key>& keys)
      : CustomOrvelThreadSafeMutableDictionary(objects.size()) {
    for (std::size_t i = 0; i < objects.size() && i < keys.size(); ++i)
      _dictionary[keys[i]] = objects[i];
  }
  // Copies are thread-safe maps of their own.
  CustomOrvelThreadSafeMutableDictionary(const CustomOrvelThreadSafeMutableDictionary& other)
      : _dictionary(other.snapshot()) {}
  CustomOrvelThreadSafeMutableDictionary& operator=(const CustomOrvelThreadSafeMutableDictionary&) =
      delete;

  CustomOrvelThreadSafeMutableDictionary copy() const { return *this; }
  CustomOrvelThreadSafeMutableDictionary mutableCopy() const { return *this; }

  void setObject(Value object, const Key& key) {
    Locked locked(_lock);
    _dictionary.insert_or_assign(key, std::move(object));
  }
  void addEntriesFromDictionary(const Dictionary& entries) {
    Locked locked(_lock);
    for (const auto& [key, value] : entries) _dictionary.insert_or_assign(key, value);
  }
  void setDictionary(Dictionary entries) {
    Locked locked(_lock);
    _dictionary.swap(entries);
  }
  void removeObjectForKey(const Key& key) {
    // The removed value is released after the lock, so its destructor may take time or locks.
    takeObjectForKey(key);
  }
  // Removes the entry and hands its value over, as one operation.
  std::optional<Value> takeObjectForKey(const Key& key) {
    Locked locked(_lock);
    auto node = _dictionary.extract(key);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
  }
  void removeAllObjects() {
    Dictionary removed;
    Locked locked(_lock);
    removed.swap(_dictionary);
  }

  std::size_t count() const {
    Locked locked(_lock);
    return _dictionary.size();
  }
  std::vector<Key> allKeys() const {
    Locked locked(_lock);
    std::vector<Key> keys;
    keys.reserve(_dictionary.size());
    for (const auto& entry : _dictionary) keys.push_back(entry.first);
    return keys;
  }
  std::vector<Value> allValues() const {
    Locked locked(_lock);
    std::vector<Value> values;
    values.reserve(_dictionary.size());
    for (const auto& entry : _dictionary) values.push_back(entry.second);
    return values;
  }
  // The value is copied (for shared pointers: referenced) before the lock is released.
  std::optional<Value> objectForKey(const Key& key) const {
    Locked locked(_lock);
    auto it = _dictionary.find(key);
    if (it == _dictionary.end()) return std::nullopt;
    return it->second;
  }

  // Enumeration walks a snapshot taken under the lock, alive for the whole loop.
  std::vector<Key> keyEnumerator() const { return allKeys(); }
  Dictionary snapshot() const {
    Locked locked(_lock);
    return _dictionary;
  }

  void performLockedWithDictionary(const std::function<void(Dictionary&)>& action) {
    if (!action) return;
    Locked locked(_lock);
    action(_dictionary);
  }

  bool isEqual(const CustomOrvelThreadSafeMutableDictionary& other) const {
    if (&other == this) return true;
    // Only one lock is held at a time, so comparisons of a pair made at once in opposite
    // directions cannot block each other.
    Dictionary theirs = other.snapshot();
    Locked locked(_lock);
    return _dictionary == theirs;
  }
  template <class Other>
  bool isEqual(const Other&) const {
    return false;
  }

 private:
  class Locked {
   public:
    explicit Locked(std::atomic<std::uint32_t>& lock) : lock_(lock) {
      while (lock_.exchange(1, std::memory_order_acquire) != 0) {
        while (lock_.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
      }
    }
    ~Locked() { lock_.store(0, std::memory_order_release); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    std::atomic<std::uint32_t>& lock_;
  };

  Dictionary _dictionary;
  mutable std::atomic<std::uint32_t> _lock{0};
};

}  // namespace tvl
