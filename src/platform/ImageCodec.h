#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tvl {

// A decoded picture: rows of 8-bit RGBA pixels, top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Turns file bytes into pictures and back. Any thread.
class ImageCodec {
 public:
  virtual ~ImageCodec() = default;
  // Nothing when the bytes are not a picture in a format the codec reads.
  virtual std::optional<Image> decode(const std::vector<std::uint8_t>& bytes) const = 0;
  // JPEG bytes at `quality` between 0 and 1; nothing when encoding fails.
  virtual std::optional<std::vector<std::uint8_t>> encodeJPEG(const Image& image,
                                                              double quality) const = 0;
};

}  // namespace tvl
