#pragma once

#include <memory>
#include <optional>
#include <string>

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

 private:
  struct Compiled;
  explicit TVLRegex(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tvl
