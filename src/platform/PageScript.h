#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// A script for the page with JSON values in it. A web view writes each value as an expression
// that gives exactly what JSON.parse gives for its text: large values are parsed as data instead
// of being compiled as code, and a "__proto__" key stays an own property.
class PageScript {
 public:
  struct Piece {
    std::string text;
    bool isValue = false;  // the JSON text of an object or an array
  };

  PageScript() = default;
  PageScript(std::string code) { appendCode(code); }  // NOLINT: plain scripts convert
  PageScript(const char* code) { appendCode(code); }  // NOLINT

  PageScript& appendCode(std::string_view code);
  PageScript& appendValue(std::string json);
  PageScript& append(PageScript&& other);

  const std::vector<Piece>& pieces() const { return pieces_; }
  std::vector<Piece>& pieces() { return pieces_; }
  bool empty() const { return pieces_.empty(); }
  // The script with every value as `JSON.parse('...')`.
  std::string text() const;

  // The script answers calls of the document ready now: it is dropped when no document is
  // ready, or another replaces this one before it runs.
  PageScript& answerReadyDocument() {
    answersReadyDocument_ = true;
    return *this;
  }
  bool answersReadyDocument() const { return answersReadyDocument_; }

 private:
  std::vector<Piece> pieces_;
  bool answersReadyDocument_ = false;
};

// The single-quoted JavaScript string literal of UTF-8 text, in ASCII: quotes, backslashes,
// control characters and everything beyond ASCII as escapes (U+2028 and U+2029 end lines in
// older engines). An ASCII script is also half the size inside the web engine.
std::string javaScriptStringLiteral(std::string_view text);
// `JSON.parse('...')` of the JSON text.
std::string jsonParseExpression(std::string_view json);

}  // namespace tvl
