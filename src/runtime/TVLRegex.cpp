/*
 * Wraps ICU regular expressions behind UTF-8 strings. Compiling yields a pattern that threads may
 * share, and each match call converts its text to UTF-16 and makes a matcher of its own. The find,
 * prefix and full matches go through one helper that turns ICU errors into "no match", so callers
 * cannot tell the two apart.
 */
#include "runtime/TVLRegex.h"

#include <unicode/regex.h>

namespace tvl {

// Keeps the ICU type inside this source file. The move operations and the destructor are defaulted
// below it because they need the complete type.
struct TVLRegex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

TVLRegex::TVLRegex(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
// A moved-from regex has no compiled pattern left and must not be used for matching.
TVLRegex::TVLRegex(TVLRegex&&) noexcept = default;
TVLRegex& TVLRegex::operator=(TVLRegex&&) noexcept = default;
TVLRegex::~TVLRegex() = default;

// Gives nothing when ICU rejects the pattern.
std::optional<TVLRegex> TVLRegex::compile(const std::string& pattern, Options options) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(pattern), flags, parseError, status));
  if (U_FAILURE(status) || !compiled) return std::nullopt;
  return TVLRegex(std::make_unique<Compiled>(Compiled{std::move(compiled)}));
}

namespace {

template <typename Test>
bool run(const icu::RegexPattern& pattern, const std::string& text, Test test) {
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to this string instead of copying it, so it must be a named variable that
  // outlives the matcher.
  auto subject = icu::UnicodeString::fromUTF8(text);
  // Matchers are not shared between threads; the pattern is.
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject, status));
  if (U_FAILURE(status) || !matcher) return false;
  bool result = test(*matcher, status);
  // A match that ends in an ICU error counts as no match, whatever the test returned.
  return U_SUCCESS(status) && result;
}

}  // namespace

bool TVLRegex::find(const std::string& text) const {
  return run(*compiled_->pattern, text,
             [](icu::RegexMatcher& m, UErrorCode& status) { return m.find(0, status); });
}

// Anchored at the start only: "ab" matches the beginning of "abc" but not "cab", where find
// succeeds.
bool TVLRegex::lookingAt(const std::string& text) const {
  return run(*compiled_->pattern, text,
             [](icu::RegexMatcher& m, UErrorCode& status) { return m.lookingAt(status); });
}

// The whole text has to match, so "ab" does not match "abc".
bool TVLRegex::matches(const std::string& text) const {
  return run(*compiled_->pattern, text,
             [](icu::RegexMatcher& m, UErrorCode& status) { return m.matches(status); });
}

// Entry 0 is the whole match and the groups follow by number. For (a)|(b) on "b" the entries are
// "b", nothing, "b".
std::optional<std::vector<std::optional<std::string>>> TVLRegex::lookingAtGroups(
    const std::string& text) const {
  std::optional<std::vector<std::optional<std::string>>> groups;
  run(*compiled_->pattern, text, [&](icu::RegexMatcher& m, UErrorCode& status) {
    if (!m.lookingAt(status) || U_FAILURE(status)) return false;
    std::vector<std::optional<std::string>> found;
    for (int32_t i = 0; i <= m.groupCount(); ++i) {
      // A negative start marks a group that took no part in the match, which keeps it distinct
      // from a group that matched an empty string.
      if (m.start(i, status) < 0) {
        found.emplace_back();
        continue;
      }
      std::string group;
      m.group(i, status).toUTF8String(group);
      found.emplace_back(std::move(group));
    }
    // One check after the loop is enough, since ICU calls leave an earlier error in the status.
    // Nothing is stored then, so callers never get a partial list.
    if (U_FAILURE(status)) return false;
    groups = std::move(found);
    return true;
  });
  return groups;
}

// "a.b" becomes "a\.b". Letters and digits are left alone because a backslash would give many of
// them a special meaning, and the bytes of non-ASCII characters never equal a listed one, so UTF-8
// text stays intact.
std::string TVLRegex::escapedPattern(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}/-#&~ ";
  std::string escaped;
  for (char c : text) {
    if (special.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace tvl
