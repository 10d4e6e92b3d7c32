/*
 * Converts between encoded image bytes and tightly packed RGBA pixels, four bytes each with no row
 * padding. Decoding feeds a gdk-pixbuf loader and copies the result out; encoding drops the alpha
 * bytes and has gdk-pixbuf write a JPEG into memory. Failures in either direction come back as
 * nullopt.
 */
#include "PixbufImageCodec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <string>

#include "GOwned.h"
#include "GRef.h"

namespace tvl {

namespace {

Image imageFromPixbuf(GdkPixbuf* pixbuf) {
  // Either branch yields four channels and one owned reference; an image without alpha gets an
  // opaque channel added.
  auto rgba = gdk_pixbuf_get_has_alpha(pixbuf)
                  ? GRef<GdkPixbuf>::retain(pixbuf)
                  : GRef<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  Image image;
  image.width = gdk_pixbuf_get_width(rgba.get());
  image.height = gdk_pixbuf_get_height(rgba.get());
  // A pixbuf's rows may be padded, so the stride can exceed width * 4 and each row is copied on
  // its own.
  int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
  auto row = static_cast<std::size_t>(image.width) * 4;
  image.rgba.resize(row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * stride, row,
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
  return image;
}

}  // namespace

std::optional<Image> PixbufImageCodec::decode(const std::vector<std::uint8_t>& bytes) const {
  if (bytes.empty()) return std::nullopt;
  auto loader = GRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
  // The loader must be closed whether or not the write worked.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  GErrorPtr owned(error);
  if (!written || !closed) return std::nullopt;
  // The loader owns this pixbuf, so its pixels are copied out before the loader goes.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return std::nullopt;
  return imageFromPixbuf(pixbuf);
}

std::optional<std::vector<std::uint8_t>> PixbufImageCodec::encodeJPEG(const Image& image,
                                                                      double quality) const {
  auto row = static_cast<std::size_t>(image.width) * 4;
  // Guarantees that the loop below reads whole pixels and that the buffer matches the size given
  // to the pixbuf.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != row * static_cast<std::size_t>(image.height))
    return std::nullopt;
  // JPEG has no alpha channel.
  std::vector<guint8> rgb;
  rgb.reserve(image.rgba.size() / 4 * 3);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    rgb.insert(rgb.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(i),
               image.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
  // The pixbuf borrows rgb's memory without copying, so rgb must outlive it and not be resized.
  // Rows are packed, hence the stride of width * 3.
  auto pixbuf = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height, image.width * 3,
      nullptr, nullptr));
  // Maps 0..1 to the percentage text the JPEG writer expects, rounded and clamped: 0.8 gives 80.5,
  // cut to "80", and 1.2 gives "100".
  std::string level = std::to_string(std::clamp(static_cast<int>(quality * 100 + 0.5), 0, 100));
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "jpeg", &error, "quality",
                                         level.c_str(), nullptr);
  GErrorPtr owned(error);
  GCharPtr encoded(buffer);
  if (!saved) return std::nullopt;
  return std::vector<std::uint8_t>(encoded.get(), encoded.get() + size);
}

}  // namespace tvl
