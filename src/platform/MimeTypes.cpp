/*
 * Answers the MIME type question in two separate ways: from a file name extension, by a fixed
 * table, and from a file's first bytes, by GIO's content guess. The two extension lookups share
 * the table: one reports an unknown extension as nothing, and the other builds on it and falls
 * back to a default type. The content lookup uses neither the table nor a file name.
 */
#include "platform/MimeTypes.h"

#include <gio/gio.h>

#include <unordered_map>

#include "GOwned.h"

#include "platform/Text.h"

namespace tvl {

namespace {

// Keys are lowercase and carry no dot. The lookup lowercases what it is given, so a key with a
// capital letter would never be found; of two entries with the same key, only one is kept.
const std::unordered_map<std::string, std::string>& typesByExtension() {
  // Built once, on the first call; the language makes that safe when several threads arrive
  // together. Later calls only read it.
  static const std::unordered_map<std::string, std::string> types = {
      // text and documents
      {"html", "text/html"}, {"htm", "text/html"}, {"xhtml", "application/xhtml+xml"},
      {"css", "text/css"}, {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"cjs", "text/javascript"}, {"json", "application/json"}, {"map", "application/json"},
      {"jsonld", "application/ld+json"}, {"webmanifest", "application/manifest+json"},
      {"xml", "application/xml"}, {"xsl", "application/xml"}, {"txt", "text/plain"},
      {"text", "text/plain"}, {"md", "text/markdown"}, {"csv", "text/csv"},
      {"tsv", "text/tab-separated-values"}, {"ics", "text/calendar"}, {"vcf", "text/vcard"},
      {"rtf", "application/rtf"}, {"pdf", "application/pdf"}, {"wasm", "application/wasm"},
      {"appcache", "text/cache-manifest"}, {"vtt", "text/vtt"},
      // images
      {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"jpe", "image/jpeg"}, {"gif", "image/gif"}, {"webp", "image/webp"},
      {"avif", "image/avif"}, {"svg", "image/svg+xml"}, {"svgz", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"}, {"bmp", "image/bmp"}, {"tif", "image/tiff"},
      {"tiff", "image/tiff"}, {"heic", "image/heic"}, {"heif", "image/heif"},
      {"jxl", "image/jxl"}, {"apng", "image/apng"},
      // fonts
      {"woff", "font/woff"}, {"woff2", "font/woff2"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
      {"eot", "application/vnd.ms-fontobject"}, {"ttc", "font/collection"},
      {"otc", "font/collection"},
      // audio
      {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"}, {"wav", "audio/wav"},
      {"oga", "audio/ogg"}, {"ogg", "audio/ogg"}, {"opus", "audio/opus"}, {"flac", "audio/flac"},
      {"weba", "audio/webm"}, {"mid", "audio/midi"}, {"midi", "audio/midi"},
      {"aiff", "audio/aiff"}, {"aif", "audio/aiff"}, {"au", "audio/basic"}, {"ac3", "audio/ac3"},
      {"caf", "audio/x-caf"}, {"mka", "audio/x-matroska"}, {"wma", "audio/x-ms-wma"},
      // video
      {"mp4", "video/mp4"}, {"m4v", "video/x-m4v"}, {"mov", "video/quicktime"},
      {"webm", "video/webm"}, {"ogv", "video/ogg"}, {"mpeg", "video/mpeg"},
      {"mpg", "video/mpeg"}, {"avi", "video/x-msvideo"}, {"3gp", "video/3gpp"},
      {"3g2", "video/3gpp2"}, {"ts", "video/mp2t"}, {"m3u8", "application/vnd.apple.mpegurl"},
      {"mkv", "video/x-matroska"}, {"flv", "video/x-flv"}, {"wmv", "video/x-ms-wmv"},
      // 3D models
      {"glb", "model/gltf-binary"}, {"gltf", "model/gltf+json"},
      // archives and office files
      {"zip", "application/zip"}, {"gz", "application/gzip"}, {"tar", "application/x-tar"},
      {"7z", "application/x-7z-compressed"}, {"rar", "application/vnd.rar"},
      {"bz2", "application/x-bzip2"}, {"xz", "application/x-xz"}, {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
      {"odp", "application/vnd.oasis.opendocument.presentation"},
      {"epub", "application/epub+zip"}, {"apk", "application/vnd.android.package-archive"},
      {"bin", "application/octet-stream"}, {"sqlite", "application/vnd.sqlite3"},
      {"db", "application/vnd.sqlite3"},
  };
  return types;
}

}  // namespace

// Case is folded before the search, so "PNG" finds "png" and gives "image/png". A leading dot is
// not removed: ".png" finds nothing, and neither does an empty extension.
std::optional<std::string> knownMimeTypeForExtension(const std::string& extension) {
  const auto& types = typesByExtension();
  auto it = types.find(asciiLowercase(extension));
  if (it == types.end()) return std::nullopt;
  return it->second;
}

std::string mimeTypeForExtension(const std::string& extension) {
  // Must come before the lookup: the table has no empty key, so an empty extension would otherwise
  // end as "application/octet-stream".
  if (extension.empty()) return "text/html";
  return knownMimeTypeForExtension(extension).value_or("application/octet-stream");
}

std::string mimeTypeForContent(const std::vector<std::uint8_t>& head) {
  // The guess below gets no file name, so without bytes it would have nothing to go on.
  if (head.empty()) return "application/octet-stream";
  gboolean uncertain = FALSE;
  // The null name makes the guess rest on the bytes alone. GIO hands over a newly allocated
  // string, which the holder keeps alive while the next line reads it.
  GCharPtr type(g_content_type_guess(nullptr, head.data(), head.size(), &uncertain));
  // GIO's content type is a platform notion, so it is converted to a MIME type. A guess that GIO
  // marks as uncertain is dropped here and, like a failed conversion, leaves the text empty for
  // the fallback below.
  std::string mimeType = type && !uncertain ? takeText(g_content_type_get_mime_type(type.get())) : "";
  return mimeType.empty() ? "application/octet-stream" : mimeType;
}

}  // namespace tvl
