#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

// A compiled regular expression in the ICU syntax. Safe to use from any thread.
class TVLRegex {
 public:
  struct Options {
    bool caseInsensitive = false;
  };

  // Nothing when the pattern does not compile.
  static std::optional<TVLRegex> compile(const std::string& pattern, Options options);
  static std::optional<TVLRegex> compile(const std::string& pattern) {
    return compile(pattern, Options{});
  }

  TVLRegex(TVLRegex&&) noexcept;
  TVLRegex& operator=(TVLRegex&&) noexcept;
  ~TVLRegex();

  // A match anywhere in the text.
  bool find(const std::string& text) const;
  // A match that starts at the beginning of the text.
  bool lookingAt(const std::string& text) const;
  // The whole text matches.
  bool matches(const std::string& text) const;
  // The groups of a match that starts at the beginning of the text (group 0 is the whole
  // match; a group that took no part is empty); nothing when there is no such match.
  std::optional<std::vector<std::optional<std::string>>> lookingAtGroups(
      const std::string& text) const;

  // The text with a backslash before every metacharacter and "/", so that it matches itself.
  static std::string escapedPattern(const std::string& text);

 private:
  struct Compiled;
  explicit TVLRegex(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tvl
