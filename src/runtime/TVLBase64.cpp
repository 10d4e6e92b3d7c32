/*
 * Converts bytes to base64 text and back, packing three bytes or four characters into one 24-bit
 * value per step. The decode table is built from the encoding alphabet at compile time, so the two
 * directions agree.
 */
#include "runtime/TVLBase64.h"

#include <array>

namespace tvl {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  // -1 marks a byte outside the alphabet; '=' is one of these, so the decoder tests for padding
  // first.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(const TVLBytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left: 0x4D gives v = 0x4D0000, whose top two groups are 19 and 16, so the output is
  // "TQ==". Empty input takes neither branch.
  if (i + 1 == bytes.size()) {
    unsigned v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<TVLBytes> base64DecodeStrict(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  TVLBytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int padding = 0;
    unsigned v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      unsigned char c = static_cast<unsigned char>(text[i + j]);
      // Padding counts just in the third and fourth place of the last group; elsewhere '=' fails
      // the table lookup below.
      if (c == '=' && last && j >= 2) {
        ++padding;
        v <<= 6;
        continue;
      }
      // The padding test rejects a letter after '=', as in "TQ=Q".
      if (padding > 0 || kDecode[c] < 0) return std::nullopt;
      v = (v << 6) | static_cast<unsigned>(kDecode[c]);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    // Each '=' stands for one byte less: "TQ==" has two, so the single byte 0x4D comes out.
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace tvl
