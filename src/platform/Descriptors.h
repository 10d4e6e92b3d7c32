#pragma once

// How many file descriptors the process may still take. The host and its web process keep some
// free for the web engine's own connections: a process that runs out of them loses its
// connection to the other side.
namespace tvl {

inline constexpr long kSpareDescriptors = 32;

// Whether the newly taken descriptor `fd` still leaves the spare ones free. The kernel hands out
// the lowest free number, so a new descriptor this close to the limit means that nearly all
// below it are taken.
bool leavesDescriptorsSpare(int fd);

// Whether a descriptor can be had now with the spare ones left over.
bool descriptorsToSpare();

}  // namespace tvl
