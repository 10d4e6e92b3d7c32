#pragma once

#include "platform/ImageCodec.h"

namespace tvl {

// Decoding and JPEG writing through gdk-pixbuf's loaders (no display needed).
class PixbufImageCodec : public ImageCodec {
 public:
  std::optional<Image> decode(const std::vector<std::uint8_t>& bytes) const override;
  std::optional<std::vector<std::uint8_t>> encodeJPEG(const Image& image,
                                                      double quality) const override;
};

}  // namespace tvl
