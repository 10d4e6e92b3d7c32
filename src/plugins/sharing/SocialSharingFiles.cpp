/*
 * Turns the strings a page gives for images and attachments into decoded images or file URLs,
 * choosing the route by how the string begins. getImage gathers bytes from the network, the
 * bundle, the file system or a data URL and ends in the image codec. getFile answers with a file
 * URL and stores a file only for web addresses and data URLs, both through storeInFile. The path
 * stored last is kept under mutex_, and cleanupStoredFiles removes just that one, so a later store
 * makes the earlier path forgotten.
 */
#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/HttpClient.h"
#include "platform/MimeTypes.h"
#include "platform/URL.h"
#include "plugins/sharing/SocialSharing.h"
#include "runtime/TVLBase64.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

HttpResponse get(HttpClient& http, const std::string& url) {
  HttpRequest request;
  request.url = url;
  return http.send(request);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Gives no value for a missing path, a folder or a file that cannot be opened, while an empty file
// gives an empty vector. The error_code overload keeps the check from throwing.
std::optional<Bytes> readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The body of a "data:" URL: base64 when its header says so, else percent-escaped text.
std::optional<Bytes> dataURIBytes(const std::string& uri) {
  auto comma = uri.find(',');
  if (comma == std::string::npos) return std::nullopt;
  std::string header = uri.substr(0, comma), body = uri.substr(comma + 1);
  // The size test comes first, since size() - 7 would wrap round for a shorter header.
  // "data:image/png;base64,AAAA" has the header "data:image/png;base64" and is decoded as base64;
  // "data:text/plain,a%20b" is unescaped to "a b".
  if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0)
    return base64DecodeStrict(body);
  auto text = percentDecode(body);
  if (!text) return std::nullopt;
  return Bytes(text->begin(), text->end());
}

// The part of `text` after `start` up to the next ";" (or the end).
std::string partAfter(const std::string& text, const std::string& start) {
  // `start` must occur in `text`: getFile has looked for "data:" and storeDataURI for "df:". When
  // no ";" follows, npos - from is more than what is left, and substr stops at the end.
  auto from = text.find(start) + start.size();
  return text.substr(from, text.find(';', from) - from);
}

// Stored names stay inside the documents folder: quotes and NUL bytes (which would end the
// name early, "..\0x" naming the folder above) go, and only the last component of a name
// holding folders is kept.
std::string storedName(const std::string& name) {
  std::string cleaned;
  for (char c : name)
    if (c != '\'' && c != '\0') cleaned += c;
  auto slash = cleaned.find_last_of("/\\");
  if (slash != std::string::npos) cleaned.erase(0, slash + 1);
  // Tested last, because the cleaning and cutting can themselves leave such a name: "docs/"
  // becomes empty and "'..'" becomes "..".
  if (cleaned.empty() || cleaned == "." || cleaned == "..") cleaned = "attachment";
  return cleaned;
}

}  // namespace

// A status outside 200 to 299 counts as no data, so the body of an error page is not taken for the
// file. An empty body in a successful answer is still a value.
std::optional<Bytes> SocialSharing::loadBytes(const std::string& url) const {
  auto http = platform().httpClient;
  if (!http) return std::nullopt;
  auto response = get(*http, url);
  if (response.error || response.statusCode < 200 || response.statusCode >= 300)
    return std::nullopt;
  return std::move(response.body);
}

// Each branch leaves `bytes` empty when its source fails, and one check after them covers that
// together with a missing codec. "http" also matches "https", and a name with no known prefix is a
// plain path.
std::shared_ptr<const Image> SocialSharing::getImage(const json& imageName) const {
  if (!imageName.is_string()) return nullptr;
  const std::string& name = imageName.get_ref<const std::string&>();
  std::optional<Bytes> bytes;
  if (startsWith(name, "http")) {
    bytes = loadBytes(name);
  } else if (startsWith(name, "www/")) {
    if (platform().bundle) bytes = readFile(platform().bundle->bundlePath() / name);
  } else if (startsWith(name, "file://")) {
    if (auto url = URL::parse(name)) bytes = readFile(url->path());
  } else if (startsWith(name, "data:")) {
    bytes = dataURIBytes(name);
  } else if (startsWith(name, "assets-library://")) {
    return nullptr;  // no photo-library URLs here
  } else {
    bytes = readFile(name);
  }
  auto codec = platform().imageCodec;
  if (!bytes || !codec) return nullptr;
  auto image = codec->decode(*bytes);
  return image ? std::make_shared<const Image>(std::move(*image)) : nullptr;
}

// The http and data branches store a file; the others just build a URL and do not check that the
// file exists. "data:" is looked for anywhere in the name, so it comes after the prefixes: a web
// address containing it still goes to downloadFile.
std::optional<std::string> SocialSharing::getFile(const json& fileName) {
  if (!fileName.is_string()) return std::nullopt;
  const std::string& name = fileName.get_ref<const std::string&>();
  if (startsWith(name, "http")) return downloadFile(name);
  if (startsWith(name, "www/")) {
    if (!platform().bundle) return std::nullopt;
    return URL::fileURLWithPath(platform().bundle->bundlePath().string() + "/" + name)
        .absoluteString();
  }
  if (startsWith(name, "file://")) return URL::fileURLWithPath(name.substr(6)).absoluteString();
  if (name.find("data:") != std::string::npos) return storeDataURI(name);
  return URL::fileURLWithPath(name).absoluteString();
}

std::optional<std::string> SocialSharing::downloadFile(const std::string& url) {
  auto bytes = loadBytes(url);
  std::string name = url.substr(url.rfind('/') + 1);
  name = name.substr(0, name.find('?'));
  // A second request, for the headers of the answer.
  if (auto http = platform().httpClient) {
    auto response = get(*http, url);
    if (!response.error) {
      // A server may write its headers in another encoding than UTF-8.
      TVLLog("{}", json(response.headers).dump(-1, ' ', false, json::error_handler_t::replace));
      // The text after the last "=" replaces the name from the URL: "attachment; filename=a.pdf"
      // gives "a.pdf". With no "=" npos + 1 is 0, and the whole value becomes the name.
      auto disposition = response.headers.find("content-disposition");
      if (disposition != response.headers.end())
        name = disposition->second.substr(disposition->second.rfind('=') + 1);
    }
  }
  return URL::fileURLWithPath(storeInFile(name, bytes)).absoluteString();
}

// "data:image/png;base64,..." is stored as "attachment.png"; with ";df:photo.png" in the header
// the name is "photo.png".
std::optional<std::string> SocialSharing::storeDataURI(const std::string& uri) {
  std::string mimeType = partAfter(uri, "data:");
  std::string name = uri.find("df:") != std::string::npos
                         ? partAfter(uri, "df:")
                         : "attachment." + mimeType.substr(mimeType.rfind('/') + 1);
  auto bytes = dataFromBase64String(uri.substr(uri.rfind(',') + 1));
  return URL::fileURLWithPath(storeInFile(name, bytes)).absoluteString();
}

std::string SocialSharing::storeInFile(const std::string& fileName,
                                       const std::optional<Bytes>& fileData) {
  fs::path folder =
      platform().appFolders ? platform().appFolders->documentsFolder() : fs::temp_directory_path();
  fs::path path = folder / storedName(fileName);
  // Nothing to write leaves no file, and an earlier one under that name as it was.
  if (fileData) writeAtomically(path, *fileData);
  // The lock covers the path and not the writing, so a slow disk does not hold up
  // tempStoredFile().
  std::lock_guard lock(mutex_);
  tempStoredFile_ = path.string();
  return path.string();
}

std::optional<std::string> SocialSharing::tempStoredFile() const {
  std::lock_guard lock(mutex_);
  return tempStoredFile_;
}

// tempStoredFile() copies the path under the lock, and the removal then runs without it. A path
// with no file behind it is passed over quietly.
void SocialSharing::cleanupStoredFiles() {
  if (auto path = tempStoredFile()) {
    std::error_code ignored;
    fs::remove(*path, ignored);
  }
}

// The bytes go to a sibling of the target and a rename puts them in its place, so a reader finds
// the old content or the new, not half a file. The sibling lies in the same folder because a
// rename cannot cross file systems.
bool SocialSharing::writeAtomically(const fs::path& path, const Bytes& bytes) {
  fs::path temporary = path;
  // Another thread, or another instance of the app, may write the same file at once.
  std::random_device random;
  temporary += fmt::format(".tmp-{:08x}{:08x}", random(), random());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The flush brings out write errors, such as a full disk, before the rename could replace a
    // good file. The stream is closed before the removal, as some systems refuse to delete an open
    // file.
    if (!out.flush()) {
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

std::optional<Bytes> SocialSharing::dataFromBase64String(const std::string& text) {
  return base64DecodeStrict(text);
}

// "base64:icon.png//iVBO" gives "icon.png", and "www/a.pdf?x=1" gives "www/a.pdf" with its folder
// kept. In the first form each "base64:" is dropped, not just the leading one.
std::string SocialSharing::getBasenameFromAttachmentPath(const std::string& path) {
  if (startsWith(path, "base64:")) {
    std::string rest;
    for (std::size_t i = 0; i < path.size();) {
      if (path.compare(i, 7, "base64:") == 0) {
        i += 7;
      } else {
        rest += path[i++];
      }
    }
    // Without "//" the whole remaining text is the name.
    return rest.substr(0, rest.find("//"));
  }
  return path.substr(0, path.find('?'));
}

std::optional<std::string> SocialSharing::getMimeTypeFromFileExtension(
    const std::optional<std::string>& extension) {
  if (!extension) return std::nullopt;
  // An empty extension names no type.
  if (extension->empty()) return "application/octet-stream";
  return mimeTypeForExtension(*extension);
}

}  // namespace tvl
