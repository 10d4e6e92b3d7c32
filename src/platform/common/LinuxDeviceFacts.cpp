/*
 * Answers questions about the machine from files under `root_`, with uname() as the fallback for
 * the model and the system version. The small readers turn a missing or blank file into an empty
 * string, and the methods take that as the cue to try the next source. The vendor identifier has
 * no fallback: without a well-formed machine identifier there is none.
 */
#include "LinuxDeviceFacts.h"

#include <glib.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "GRef.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A file that cannot be opened leaves the line empty, so callers need no separate check.
std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return trimmed(line);
}

// The value of KEY in an os-release file, without its quotes.
std::string osReleaseValue(const fs::path& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // The "=" is part of the match, so that VERSION does not pick up a VERSION_ID line.
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = trimmed(line.substr(key.size() + 1));
    // At least two characters, so that a lone quote is not taken for both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return "";
}

std::optional<std::array<std::uint8_t, 16>> machineId(const fs::path& path) {
  std::string text = firstLine(path);
  if (text.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    unsigned value = 0;
    // Both characters are checked first because sscanf alone would accept a blank, a sign or a
    // single digit: "5g" would read as 5.
    if (!std::isxdigit(static_cast<unsigned char>(text[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[2 * i + 1])) ||
        std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1)
      return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}

std::string canonicalUUID(const std::array<std::uint8_t, 16>& bytes) {
  std::string text;
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 group the digits as 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
  }
  return text;
}

}  // namespace

LinuxDeviceFacts::LinuxDeviceFacts(std::string vendor, fs::path root)
    : vendor_(std::move(vendor)), root_(std::move(root)) {}

std::string LinuxDeviceFacts::manufacturer() const {
  return firstLine(root_ / "sys/class/dmi/id/sys_vendor");
}

std::string LinuxDeviceFacts::model() const {
  std::string product = firstLine(root_ / "sys/class/dmi/id/product_name");
  if (!product.empty()) return product;
  utsname names{};
  if (uname(&names) != 0) return "";
  return names.machine;
}

// The distribution's version number; a distribution without one may still name its version.
std::string LinuxDeviceFacts::systemVersion() const {
  // The key is the outer loop, so a VERSION_ID in the second file wins over a VERSION in the
  // first. With neither, the kernel release is the answer.
  for (const char* key : {"VERSION_ID", "VERSION"}) {
    for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
      std::string version = osReleaseValue(root_ / file, key);
      if (!version.empty()) return version;
    }
  }
  utsname names{};
  if (uname(&names) != 0) return "";
  return names.release;
}

// Keyed by the machine identifier, so that neither it nor another vendor's identifier can be
// recovered from the answer; shaped as a random (version 4) UUID.
std::optional<std::string> LinuxDeviceFacts::identifierForVendor() const {
  auto key = machineId(root_ / "etc/machine-id");
  if (!key) return std::nullopt;
  auto hmac = GRef<GHmac>::adopt(g_hmac_new(G_CHECKSUM_SHA256, key->data(), key->size()));
  g_hmac_update(hmac.get(), reinterpret_cast<const guchar*>(vendor_.data()),
                static_cast<gssize>(vendor_.size()));
  std::array<std::uint8_t, 32> digest{};
  gsize length = digest.size();
  g_hmac_get_digest(hmac.get(), digest.data(), &length);
  std::array<std::uint8_t, 16> uuid{};
  // Only the first 16 of the digest's 32 bytes fit a UUID.
  std::copy_n(digest.begin(), uuid.size(), uuid.begin());
  // The high four bits become the version and the top two bits of byte 8 the variant: 0xAB turns
  // into 0x4B here, and 0xFF into 0xBF below.
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);
  return canonicalUUID(uuid);
}

// Drops the last dotted part, so "com.example.app" and "com.example.other" both give "com.example"
// and share an identifier; an id without a dot is its own vendor.
std::string LinuxDeviceFacts::vendorOfApplicationId(const std::string& applicationId) {
  auto dot = applicationId.rfind('.');
  return dot == std::string::npos ? applicationId : applicationId.substr(0, dot);
}

}  // namespace tvl
