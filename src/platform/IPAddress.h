#pragma once

#include <array>
#include <cstdint>

namespace tvl {

// An IPv4 or IPv6 address, bytes in network order; an IPv4 address fills the first four.
struct IPAddress {
  enum class Family : std::uint8_t { IPv4, IPv6 };

  Family family = Family::IPv4;
  std::array<std::uint8_t, 16> bytes{};

  // The IPv4 zero address, which stands for the default route.
  static constexpr IPAddress zeroIPv4() { return {}; }

  friend bool operator==(const IPAddress&, const IPAddress&) = default;
};

}  // namespace tvl
