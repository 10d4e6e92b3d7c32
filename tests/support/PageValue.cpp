/*
 * Reads result scripts back into the values a page callback would receive. answersIn looks for
 * each call and hands its position to callAt, which reads the fields from left to right, has
 * endOfMessage find the extent of the message, and has pageValueOf turn that text into JSON. A
 * failure at any stage comes back as an empty optional; it ends the list but keeps the answers
 * already read.
 */
#include "support/PageValue.h"

#include <charconv>

namespace tvl::test {

namespace {

constexpr std::string_view kCall = "nativeCallback('";
constexpr std::string_view kParseHead = "JSON.parse('";
constexpr std::string_view kParseTail = "')";
constexpr std::string_view kCallTail = ", 0)";

// The top bits go into the lead byte and six bits into each byte after it: 0x20AC becomes E2 82
// AC.
void appendUTF8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += char(point);
  } else if (point < 0x800) {
    out += char(0xC0 | (point >> 6));
    out += char(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += char(0xE0 | (point >> 12));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  } else {
    out += char(0xF0 | (point >> 18));
    out += char(0x80 | ((point >> 12) & 0x3F));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  }
}

// The four hex digits at `at` of `text` as a UTF-16 unit.
std::optional<char32_t> unitAt(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned unit = 0;
  auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
  // from_chars stops quietly at the first character that is no hex digit, so "12G4" is caught only
  // by comparing the end.
  if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return char32_t(unit);
}

// The text of a single-quoted literal as the host writes them: \\, \' and \uXXXX escapes.
std::optional<std::string> unquoted(std::string_view literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      out += literal[i];
      continue;
    }
    if (++i >= literal.size()) return std::nullopt;
    // Any escaped character but u stands for itself, which covers both the backslash and the
    // quote.
    if (literal[i] != 'u') {
      out += literal[i];
      continue;
    }
    auto point = unitAt(literal, i + 1);
    if (!point) return std::nullopt;
    i += 4;
    // A high surrogate joins the escape after it: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. Here i is on the last hex digit of the first escape, so the second one's digits
    // start at i + 3, and adding 6 lands on its last digit.
    if (*point >= 0xD800 && *point < 0xDC00 && literal.substr(i + 1, 2) == "\\u") {
      auto low = unitAt(literal, i + 3);
      if (!low) return std::nullopt;
      point = 0x10000 + ((*point - 0xD800) << 10) + (*low - 0xDC00);
      i += 6;
    }
    appendUTF8(out, *point);
  }
  return out;
}

// Where the quoted text that opens at `at` ends (just past its closing quote); escapes are
// skipped whole.
std::optional<std::size_t> endOfQuoted(std::string_view text, std::size_t at, char quote) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == quote) return i + 1;
  }
  return std::nullopt;
}

// Where the message expression that starts at `at` ends.
std::optional<std::size_t> endOfMessage(std::string_view script, std::size_t at) {
  if (script.substr(at).starts_with(kParseHead)) {
    // The head ends with the opening quote, so its last character is where the quoted text starts.
    auto end = endOfQuoted(script, at + kParseHead.size() - 1, '\'');
    if (!end || script.substr(*end, 1) != ")") return std::nullopt;
    return *end + 1;
  }
  if (script.substr(at, 1) == "\"") return endOfQuoted(script, at, '"');
  // What is left is a bare value such as null, true or a number, which holds no comma of its own.
  auto comma = script.find(',', at);
  if (comma == std::string_view::npos) return std::nullopt;
  return comma;
}

// The call whose identifier starts at `at`; `at` moves past it.
std::optional<PageAnswer> callAt(std::string_view script, std::size_t& at) {
  // For nativeCallback('cb1',1,"ok",0, 0) this gives the identifier cb1, status 1, message "ok"
  // and a keep flag of 0. The order of the checks matters: substr throws when it starts past the
  // end, and each separator found proves that the next start is still within the text. On failure
  // `at` is left unchanged.
  PageAnswer answer;
  auto idEnd = script.find("',", at);
  if (idEnd == std::string_view::npos) return std::nullopt;
  answer.callbackId = std::string(script.substr(at, idEnd - at));
  std::size_t statusAt = idEnd + 2;
  auto [statusEnd, error] =
      std::from_chars(script.data() + statusAt, script.data() + script.size(), answer.status);
  std::size_t messageAt = std::size_t(statusEnd - script.data()) + 1;
  if (error != std::errc() || script.substr(messageAt - 1, 1) != ",") return std::nullopt;
  auto messageEnd = endOfMessage(script, messageAt);
  if (!messageEnd || script.substr(*messageEnd, 1) != ",") return std::nullopt;
  auto message = pageValueOf(script.substr(messageAt, *messageEnd - messageAt));
  auto keep = script.substr(*messageEnd + 1, 1);
  if (!message || (keep != "0" && keep != "1") ||
      script.substr(*messageEnd + 2, kCallTail.size()) != kCallTail)
    return std::nullopt;
  answer.message = std::move(*message);
  answer.keepCallback = keep == "1";
  at = *messageEnd + 2 + kCallTail.size();
  return answer;
}

}  // namespace

std::optional<json> pageValueOf(std::string_view expression) {
  std::optional<std::string> text(expression);
  // The size test is needed because head and tail can share the quote: "JSON.parse(')" has 13
  // characters and matches both, but 12 + 2 are required, and the subtraction below would wrap
  // around.
  if (expression.starts_with(kParseHead) && expression.ends_with(kParseTail) &&
      expression.size() >= kParseHead.size() + kParseTail.size())
    text = unquoted(expression.substr(kParseHead.size(),
                                      expression.size() - kParseHead.size() - kParseTail.size()));
  if (!text) return std::nullopt;
  json value = json::parse(*text, nullptr, false);
  // Bad JSON gives an empty optional, while the text null gives a JSON null, so callers can tell
  // the two apart.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::vector<PageAnswer> answersIn(std::string_view script) {
  std::vector<PageAnswer> answers;
  for (std::size_t at = script.find(kCall); at != std::string_view::npos;
       at = script.find(kCall, at)) {
    at += kCall.size();
    auto answer = callAt(script, at);
    if (!answer) break;
    answers.push_back(std::move(*answer));
  }
  return answers;
}

}  // namespace tvl::test
