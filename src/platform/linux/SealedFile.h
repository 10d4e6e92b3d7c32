#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

#include "platform/Descriptors.h"

// Large texts between the host and its web process go as memory files: written once, sealed,
// and mapped by the other side. Shared by the host and its web-process module, which link
// nothing of each other, so the functions are inline.
namespace tvl {

// A memory file holding the text and a NUL, sealed so that the reader sees exactly it; -1 when
// one cannot be made, or only with one of the last spare descriptors.
inline int sealedFileOf(std::string_view text) {
  int fd = memfd_create("tavolin-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (!leavesDescriptorsSpare(fd)) {
    close(fd);
    return -1;
  }
  const char* data = text.data();
  std::size_t left = text.size();
  bool written = true;
  while (written && left > 0) {
    ssize_t count = write(fd, data, left);
    written = count > 0;
    if (written) {
      data += count;
      left -= std::size_t(count);
    }
  }
  if (!written || write(fd, "", 1) != 1 ||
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
  }
  ~MappedText() {
    if (data_) munmap(const_cast<char*>(data_), size_);
  }
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;

  // The text up to its closing NUL, or nothing when the file holds none at its end.
  const char* text() const { return data_ && data_[size_ - 1] == '\0' ? data_ : nullptr; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tvl
