#pragma once

#include <optional>
#include <string>

#include "platform/URL.h"
#include "runtime/TVLRegex.h"

namespace tvl {

// One compiled allow-list entry. An absent part matches anything.
class TVLAllowListPattern {
 public:
  // The regular expression for one part of an entry; with wildcards, "*" matches any text and a
  // trailing "/*" also matches the bare prefix.
  static std::string regexFromPattern(const std::string& pattern, bool allowWildcards);

  TVLAllowListPattern(const std::optional<std::string>& scheme,
                      const std::optional<std::string>& host,
                      const std::optional<std::string>& port,
                      const std::optional<std::string>& path);

  bool matches(const URL& url) const;

 private:
  // A part is absent (matches anything), or a compiled expression; a part whose expression
  // did not compile matches nothing.
  struct Part {
    bool present = false;
    std::optional<TVLRegex> regex;
    bool matches(const std::string& text) const;
  };

  static Part compilePart(const std::string& source, bool caseInsensitive);

  Part scheme_;
  Part host_;
  std::optional<int> port_;
  Part path_;
};

}  // namespace tvl
