#include "platform/JSONNesting.h"

#include <cstring>

namespace tvl {

namespace {

// The position after the string whose opening quote is at `at`; the text's end when the string
// is not closed. Strings make up most of a large text, so their quotes are found with memchr.
std::size_t afterString(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size()) {
    const void* found = std::memchr(text.data() + i, '"', text.size() - i);
    if (!found) break;
    std::size_t quote = static_cast<const char*>(found) - text.data();
    // An odd run of backslashes before the quote escapes it.
    std::size_t backslashes = 0;
    while (quote - backslashes > at + 1 && text[quote - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
    i = quote + 1;
  }
  return text.size();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isJSONSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isJSONSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool opens(char c) { return c == '[' || c == '{'; }
bool closes(char c) { return c == ']' || c == '}'; }

// Calls `visit(c, i)` for each bracket and comma outside strings from `from` on, until it
// answers false.
template <class Visit>
void forEachStructural(std::string_view text, std::size_t from, Visit visit) {
  std::size_t i = from;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      i = afterString(text, i);
      continue;
    }
    if ((opens(c) || closes(c) || c == ',') && !visit(c, i)) return;
    ++i;
  }
}

}  // namespace

bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool deeper = false;
  forEachStructural(text, 0, [&](char c, std::size_t) {
    if (opens(c)) {
      deeper = ++depth > limit;
    } else if (closes(c) && depth > 0) {
      --depth;
    }
    return !deeper;
  });
  return deeper;
}

bool jsonValueNestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
  struct Level {
    nlohmann::json::const_iterator next, end;
  };
  std::vector<Level> open;
  auto enter = [&](const nlohmann::json& child) {
    if (!child.is_structured()) return true;
    if (open.size() == limit) return false;
    open.push_back({child.cbegin(), child.cend()});
    return true;
  };
  if (!enter(value)) return true;
  while (!open.empty()) {
    Level& level = open.back();
    if (level.next == level.end) {
      open.pop_back();
      continue;
    }
    const nlohmann::json& child = *level.next++;
    if (!enter(child)) return true;
  }
  return false;
}

std::optional<std::vector<std::string_view>> jsonArrayElementTexts(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isJSONSpace(text[i])) ++i;
  if (i == text.size() || text[i] != '[') return std::nullopt;
  std::vector<std::string_view> elements;
  std::size_t depth = 0;
  std::size_t start = i + 1;
  bool closed = false;
  forEachStructural(text, start, [&](char c, std::size_t at) {
    if (opens(c)) {
      ++depth;
    } else if (closes(c) && depth > 0) {
      --depth;
    } else if (closes(c)) {
      auto last = trimmed(text.substr(start, at - start));
      if (!last.empty() || !elements.empty()) elements.push_back(last);
      // Only blanks may follow the array.
      closed = trimmed(text.substr(at + 1)).empty();
      return false;
    } else if (c == ',' && depth == 0) {
      elements.push_back(trimmed(text.substr(start, at - start)));
      start = at + 1;
    }
    return true;
  });
  if (!closed) return std::nullopt;
  return elements;
}

}  // namespace tvl
