/*
 * Checks the table from file extension to MIME type, ignoring letter case.
 */
#include <gtest/gtest.h>

#include "platform/MimeTypes.h"

namespace tvl {
namespace {

TEST(MimeTypes, MapsExtensionsInAnyCase) {
  struct Case {
    const char* extension;
    const char* type;
  };
  // Two fallbacks differ: an empty extension counts as HTML, while an unknown one gives the
  // generic binary type. The pair html and HTML shows that case does not matter.
  const Case cases[] = {
      {"html", "text/html"},
      {"HTML", "text/html"},
      {"", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"PNG", "image/png"},
      {"jpeg", "image/jpeg"},
      {"wasm", "application/wasm"},
      {"woff2", "font/woff2"},
      {"mp4", "video/mp4"},
      {"db", "application/vnd.sqlite3"},
      {"unknownext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mimeTypeForExtension(c.extension), c.type) << c.extension;
}

}  // namespace
}  // namespace tvl
