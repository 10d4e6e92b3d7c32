// Tells whether a pixel of a PNG has the expected colour: PixelColor FILE X Y RRGGBB.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Exits with 0 when the colour matches, 1 when it does not, and 2 when the question could not be
// answered, so a script can tell a wrong colour from a bad call.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: PixelColor FILE.png X Y RRGGBB\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!image) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 2;
  }
  int x = std::atoi(argv[2]);
  int y = std::atoi(argv[3]);
  unsigned long expected = std::strtoul(argv[4], nullptr, 16);
  if (x < 0 || y < 0 || x >= gdk_pixbuf_get_width(image) || y >= gdk_pixbuf_get_height(image)) {
    std::fprintf(stderr, "pixel %d,%d is outside the image\n", x, y);
    return 2;
  }
  // Rows may be padded, so the row offset uses the rowstride rather than width times channels.
  const guchar* pixel = gdk_pixbuf_read_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
                        x * gdk_pixbuf_get_n_channels(image);
  // 7048E8 splits into 112, 72 and 232.
  int channels[3] = {int(expected >> 16 & 0xff), int(expected >> 8 & 0xff), int(expected & 0xff)};
  bool close = true;
  // Each channel may differ by up to 8, so 112 accepts 104 to 120; alpha is not compared.
  for (int i = 0; i < 3; ++i) close = close && std::abs(pixel[i] - channels[i]) <= 8;
  std::printf("pixel %d,%d is %02x%02x%02x\n", x, y, pixel[0], pixel[1], pixel[2]);
  g_object_unref(image);
  return close ? 0 : 1;
}
