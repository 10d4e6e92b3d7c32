/*
 * Reads, checks and writes UTF-8, and makes outside text fit for a terminal line. Decoding and
 * validation share one table of lead bytes and one scan of the bytes that follow, so they agree on
 * what is well formed. nextCodePoint moves its position by at least one byte on each call, which
 * lets callers loop to the end of any input.
 */
#include "platform/Text.h"

#include <algorithm>

namespace tvl {

namespace {

// A lead byte: the sequence's length and the range its second byte must lie in, which rules
// out overlong forms, surrogates and code points above U+10FFFF (Unicode table 3-7).
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

// Length 0 marks a byte that starts no sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
Lead leadOf(unsigned char c) {
  if (c < 0x80) return {1, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

unsigned char byteAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// How many bytes from `at` the sequence of `lead` covers: its length when it is well formed,
// else the maximal subpart (at least the lead byte).
std::size_t coveredLength(std::string_view text, std::size_t at, Lead lead) {
  std::size_t n = 1;
  while (n < lead.length && at + n < text.size()) {
    auto c = byteAt(text, at + n);
    // Only the second byte has a range set by the lead; later ones need just the bits 10xxxxxx.
    // For E2 82 41 the scan stops at 41 and covers 2 bytes of 3.
    bool fits = n == 1 ? c >= lead.low && c <= lead.high : (c & 0xC0) == 0x80;
    if (!fits) break;
    ++n;
  }
  return n;
}

}  // namespace

// `at` must be less than the text's size.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  Lead lead = leadOf(byteAt(text, at));
  if (lead.length <= 1) return lead.length;
  return coveredLength(text, at, lead) == lead.length ? lead.length : 0;
}

bool isValidUTF8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  auto first = byteAt(text, at);
  Lead lead = leadOf(first);
  if (lead.length == 1) {
    ++at;
    return first;
  }
  // A byte with length 0 still covers 1, so the two differ and it becomes U+FFFD on its own.
  std::size_t covered = coveredLength(text, at, lead);
  if (covered != lead.length) {
    at += covered;
    return 0xFFFD;
  }
  // The shift leaves the lead's payload bits: for E2 82 AC the mask is 0x0F, and the value grows
  // from 2 to 0x82 to 0x20AC, the euro sign.
  char32_t point = first & (0x7F >> lead.length);
  for (std::size_t k = 1; k < lead.length; ++k) point = (point << 6) | (byteAt(text, at + k) & 0x3F);
  at += lead.length;
  return point;
}

void appendUTF8(std::string& out, char32_t point) {
  if ((point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) point = 0xFFFD;
  auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | (point >> 6));
    put(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    put(0xE0 | (point >> 12));
    put(0x80 | ((point >> 6) & 0x3F));
    put(0x80 | (point & 0x3F));
  } else {
    put(0xF0 | (point >> 18));
    put(0x80 | ((point >> 12) & 0x3F));
    put(0x80 | ((point >> 6) & 0x3F));
    put(0x80 | (point & 0x3F));
  }
}

std::string terminalSafe(std::string_view text, std::size_t limit) {
  std::string safe;
  safe.reserve(std::min(text.size(), limit));
  std::string character;
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = nextCodePoint(text, at);
    character.clear();
    appendUTF8(character, point < 0x20 || (point >= 0x7F && point <= 0x9F) ? U' ' : point);
    // The limit counts bytes written, not read: a stray byte grows to the three of U+FFFD. The
    // ellipsis comes on top of the limit.
    if (safe.size() + character.size() > limit) return safe + "…";
    safe += character;
  }
  return safe;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLowercase(std::string text) {
  for (char& c : text) c = asciiLower(c);
  return text;
}

}  // namespace tvl
