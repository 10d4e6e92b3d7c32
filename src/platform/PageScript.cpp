/*
 * Builds script text in which JSON values appear as JSON.parse calls on quoted literals. A script
 * is a list of code and value pieces; text() first adds up the exact output size, then writes the
 * pieces in order. The size pass and the writing pass classify bytes by the same rules, so a
 * change to the escaping belongs in both.
 */
#include "platform/PageScript.h"

#include <cstdint>

#include "platform/Text.h"

namespace tvl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnit(std::string& out, std::uint32_t unit) {
  char escape[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15],
                    kHex[(unit >> 4) & 15], kHex[unit & 15]};
  out.append(escape, sizeof escape);
}

void appendEscaped(std::string& out, char32_t point) {
  if (point < 0x10000) {
    appendUnit(out, point);
    return;
  }
  point -= 0x10000;
  appendUnit(out, 0xD800 + (point >> 10));
  appendUnit(out, 0xDC00 + (point & 0x3FF));
}

// The length of the literal appendLiteral writes.
std::size_t literalSize(std::string_view text) {
  // Counts the two quotes. The text a'é then adds 1, 2 and 6, which makes 11.
  std::size_t size = 2;
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80) {
      size += (byte == '\'' || byte == '\\') ? 2 : 1;
      ++i;
      continue;
    }
    // nextCodePoint moves i past the character; nothing else advances the loop on this path.
    size += nextCodePoint(text, i) >= 0x10000 ? 12 : 6;
  }
  return size;
}

constexpr std::string_view kParseHead = "JSON.parse(";

void appendLiteral(std::string& out, std::string_view text) {
  out += '\'';
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '\'' && byte != '\\') {
      // Runs of plain characters, the bulk of any JSON text, are copied at once.
      std::size_t start = i;
      while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x80 || c == '\'' || c == '\\') break;
        ++i;
      }
      out.append(text.substr(start, i - start));
      continue;
    }
    if (byte == '\'' || byte == '\\') {
      out += '\\';
      out += char(byte);
      ++i;
      continue;
    }
    appendEscaped(out, nextCodePoint(text, i));
  }
  out += '\'';
}

}  // namespace

PageScript& PageScript::appendCode(std::string_view code) {
  if (code.empty()) return *this;
  // Adjacent code is merged into one piece, whereas each value keeps its own piece because it
  // needs its own JSON.parse call.
  if (!pieces_.empty() && !pieces_.back().isValue) {
    pieces_.back().text.append(code);
  } else {
    pieces_.push_back(Piece{std::string(code), false});
  }
  return *this;
}

PageScript& PageScript::appendValue(std::string json) {
  pieces_.push_back(Piece{std::move(json), true});
  return *this;
}

PageScript& PageScript::append(PageScript&& other) {
  for (auto& piece : other.pieces_) {
    if (piece.isValue) {
      appendValue(std::move(piece.text));
    } else {
      // Going through appendCode lets leading code of the other script join the last code piece
      // here.
      appendCode(piece.text);
    }
  }
  other.pieces_.clear();
  return *this;
}

std::string PageScript::text() const {
  // Scripts may carry many megabytes of rows: the text is written once, at its exact size.
  std::size_t size = 0;
  // The 1 is the closing parenthesis: the value {} takes 11 + 4 + 1 = 16 characters.
  for (const auto& piece : pieces_)
    size += piece.isValue ? kParseHead.size() + literalSize(piece.text) + 1 : piece.text.size();
  std::string out;
  out.reserve(size);
  for (const auto& piece : pieces_) {
    if (!piece.isValue) {
      out += piece.text;
      continue;
    }
    out += kParseHead;
    appendLiteral(out, piece.text);
    out += ')';
  }
  return out;
}

std::string javaScriptStringLiteral(std::string_view text) {
  std::string out;
  out.reserve(literalSize(text));
  appendLiteral(out, text);
  return out;
}

std::string jsonParseExpression(std::string_view json) {
  return PageScript().appendValue(std::string(json)).text();
}

}  // namespace tvl
