#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Descriptors.h"
#include "platform/MessageText.h"

// Large texts between the host and its web process go as memory files: written once, sealed,
// and mapped by the other side. Shared by the host and its web-process module, which link
// nothing of each other, so the functions are inline.
namespace tvl {

namespace sealed {

inline bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t count = write(fd, data, size);
    if (count <= 0) return false;
    data += count;
    size -= std::size_t(count);
  }
  return true;
}

}  // namespace sealed

// A memory file holding the text, then a NUL and zero bytes up to kMessageTextPadding, sealed
// so that the reader sees exactly it and can parse the text where it lies; -1 when one cannot
// be made, or only with one of the last spare descriptors.
inline int sealedFileOf(std::string_view text) {
  int fd = memfd_create("tavolin-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (!leavesDescriptorsSpare(fd)) {
    close(fd);
    return -1;
  }
  static constexpr char kZeros[kMessageTextPadding] = {};
  if (!sealed::writeAll(fd, text.data(), text.size()) || !sealed::writeAll(fd, kZeros, sizeof kZeros) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The text of a sealed memory file, mapped while this lives. A file that its sender could
// still shrink or write is refused: the reader would fault on a shrunk page or read a text
// changing under it.
class MappedText {
 public:
  // Takes `fd`.
  explicit MappedText(int fd) {
    struct stat status;
    constexpr int kNeeded = F_SEAL_SHRINK | F_SEAL_WRITE;
    if (fd >= 0 && (fcntl(fd, F_GET_SEALS) & kNeeded) == kNeeded && fstat(fd, &status) == 0 &&
        status.st_size > 0) {
      size_ = std::size_t(status.st_size);
      void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) data_ = static_cast<const char*>(mapped);
    }
    if (fd >= 0) close(fd);
    if (data_ && data_[size_ - 1] == '\0') length_ = strlen(data_);
  }
  ~MappedText() {
    if (data_) munmap(const_cast<char*>(data_), size_);
  }
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;

  // The text up to its first NUL, as a script message's would be, or nothing when the file
  // does not end with one.
  const char* text() const { return length_ ? data_ : nullptr; }
  std::string_view view() const { return length_ ? std::string_view(data_, *length_) : std::string_view(); }
  // The file's bytes past the text's end, which may be read as well.
  std::size_t padding() const { return length_ ? size_ - *length_ : 0; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::optional<std::size_t> length_;
};

}  // namespace tvl
