/*
 * Holds one regular file by its descriptor, so that its size, its place and its bytes all come
 * from the file opened at the start. A descriptor of -1 means that nothing is held, as after a
 * move or a release.
 */
#include "platform/OpenedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace tvl {

std::optional<OpenedFile> OpenedFile::open(const std::filesystem::path& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return std::nullopt;
  struct stat status;
  // Asks the descriptor, not the path, so the check covers the very file that later reads use.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return std::nullopt;
  }
  return OpenedFile(descriptor, std::int64_t(status.st_size));
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = other.size_;
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::filesystem::path OpenedFile::realPath() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor_), error);
  // With nothing held there is no such link, and the path is empty.
  if (error || !path.is_absolute()) return {};
  return path;
}

std::vector<std::uint8_t> OpenedFile::read(std::int64_t offset, std::int64_t length) const {
  std::vector<std::uint8_t> bytes(std::size_t(std::max<std::int64_t>(length, 0)));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // Reads at an explicit position and leaves the descriptor's own offset alone. After a short
    // read of 100 bytes from offset 50, the next starts at 150.
    ssize_t got = pread(descriptor_, bytes.data() + filled, bytes.size() - filled,
                        off_t(offset + std::int64_t(filled)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += std::size_t(got);
  }
  bytes.resize(filled);
  return bytes;
}

int OpenedFile::release() { return std::exchange(descriptor_, -1); }

}  // namespace tvl
