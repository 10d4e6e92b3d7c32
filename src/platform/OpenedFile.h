#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tvl {

// A regular file open for reading, so that what is served is the file that was checked, not
// whatever its path names a moment later. Move only; the descriptor closes with it.
class OpenedFile {
 public:
  // The file, when the path names a readable regular file. Opening never waits: a FIFO or a
  // device would block, and neither is served.
  static std::optional<OpenedFile> open(const std::filesystem::path& path);

  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  int descriptor() const { return descriptor_; }
  std::int64_t size() const { return size_; }
  // Where the opened file is, links resolved; empty when the system does not tell.
  std::filesystem::path realPath() const;
  // Up to `length` bytes from `offset`; fewer at the end of the file or on a read error.
  std::vector<std::uint8_t> read(std::int64_t offset, std::int64_t length) const;
  // The caller takes the descriptor over and closes it.
  int release();

 private:
  OpenedFile(int descriptor, std::int64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace tvl
