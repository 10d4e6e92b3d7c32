#include "web/TVLURLSchemeHandler.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/MimeTypes.h"
#include "platform/Text.h"
#include "platform/URL.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLSettings.h"
#include "runtime/TVLViewController.h"
#include "web/TVLPageModule.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// What follows the prefix is an absolute path: "/_app_file_/tmp/a.png" asks for "/tmp/a.png".
const std::string kAppFilePrefix = "/_app_file_";

std::string removingAll(std::string text, const std::string& part) {
  // The search goes on from the same index because erasing moves the remaining text there.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// The path's segments with "." and ".." applied; nothing when ".." would climb above the
// start of the path.
std::optional<fs::path> containedRelativePath(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string segment = path.substr(start, slash - start);
    if (segment == "..") {
      // "/js/../index.html" gives "index.html", but "/../index.html" has nothing left to remove
      // and is refused.
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      // Dropping empty segments also drops the leading slash. The result has to be relative, since
      // joining an absolute path to the site folder would replace that folder.
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  fs::path relative;
  for (const auto& segment : segments) relative /= segment;
  return relative;
}

// The file a site path names, or the index page of the folder it names.
std::optional<OpenedFile> openFileOrIndex(const fs::path& path, bool* isIndex = nullptr) {
  if (auto file = OpenedFile::open(path)) return file;
  if (isIndex) *isIndex = true;
  return OpenedFile::open(path / "index.html");
}

// Text the page reads is UTF-8 unless it says otherwise; without the charset the engine would
// guess windows-1252 for a page without <meta charset>.
std::string contentType(const std::string& mimeType) {
  bool text = mimeType.starts_with("text/") || mimeType == "application/json" ||
              mimeType.ends_with("+json");
  return text ? mimeType + "; charset=utf-8" : mimeType;
}

}  // namespace

// The only folders a prefixed path may resolve into; a part the platform lacks adds none.
ConfinedPaths TVLURLSchemeHandler::appFolders(const Platform& platform) {
  std::vector<fs::path> roots;
  if (platform.bundle) roots.push_back(platform.bundle->bundlePath());
  if (auto folders = platform.appFolders) {
    roots.push_back(folders->documentsFolder());
    roots.push_back(folders->libraryFolder());
    roots.push_back(folders->temporaryFolder());
  }
  return ConfinedPaths(std::move(roots));
}

TVLURLSchemeHandler::TVLURLSchemeHandler(std::weak_ptr<TVLPlugin> owner)
    : owner_(std::move(owner)) {}

// Null once the owning plugin is gone. The task then gets a 404, because no plugin can be asked
// and no path can be built.
TVLViewController* TVLURLSchemeHandler::viewController() const {
  auto owner = owner_.lock();
  return owner ? owner->viewController() : nullptr;
}

std::string TVLURLSchemeHandler::getMimeType(const std::string& extension) {
  return mimeTypeForExtension(extension);
}

bool TVLURLSchemeHandler::isMediaExtension(const std::string& extension) {
  static const std::vector<std::string> media = {"m4v", "mov",  "mp4", "aac", "ac3", "aiff",
                                                 "au",  "flac", "m4a", "mp3", "wav"};
  return std::find(media.begin(), media.end(), asciiLowercase(extension)) != media.end();
}

bool TVLURLSchemeHandler::pluginTookTask(const std::shared_ptr<SchemeTask>& task) {
  auto* controller = viewController();
  if (!controller) return false;
  // The loop runs over its own copy, so a plugin that changes the controller's collection
  // meanwhile does not disturb it.
  auto plugins = controller->pluginObjects();
  for (const auto& [name, plugin] : plugins) {
    // Recorded before the plugin is asked, so that stopURLSchemeTask can reach it. No answer from
    // overrideSchemeTask counts as declining.
    schemePlugin_ = plugin;
    if (plugin->overrideSchemeTask(task).value_or(false)) return true;
  }
  return false;
}

bool TVLURLSchemeHandler::fromOwnDocument(const URLRequest& request) const {
  if (request.initiator.empty()) return true;
  auto* controller = viewController();
  // A worker or document made from a blob: URL has the origin of the document that made it.
  std::string_view text = request.initiator;
  if (text.starts_with("blob:")) text.remove_prefix(5);
  auto initiator = URL::parse(std::string(text));
  if (!controller || !controller->appScheme() || !initiator) return false;
  std::string host = controller->settings().tavolinStringSettingForKey("hostname").value_or("localhost");
  return initiator->origin() == asciiLowercase(*controller->appScheme() + "://" + host);
}

std::optional<TVLURLSchemeHandler::ServedFile> TVLURLSchemeHandler::fileForURL(
    const std::string& text) const {
  auto* controller = viewController();
  auto url = URL::parse(text);
  if (!controller || !controller->platform().bundle || !url) return std::nullopt;
  auto site = controller->platform().bundle->pathForResource(controller->wwwFolderName());
  if (!site || url->scheme() != controller->appScheme()) return std::nullopt;
  std::string path = url->path();
  std::string extension = url->pathExtension();
  // A file of the application's own folders, named by its absolute path: on a desktop nothing
  // else bounds what a page could read this way.
  if (path.rfind(kAppFilePrefix, 0) == 0) {
    auto file = appFolders(controller->platform()).open(removingAll(path, kAppFilePrefix));
    if (!file) return std::nullopt;
    return ServedFile{std::move(*file), getMimeType(extension)};
  }
  if (path.empty() || path == "/") return startPageFile(*site);
  auto relative = containedRelativePath(path);
  if (!relative) return std::nullopt;
  bool isIndex = false;
  if (auto file = openFileOrIndex(*site / *relative, &isIndex)) {
    if (isIndex) return ServedFile{std::move(*file), "text/html"};
    // A file is itself whatever its name; one the table cannot type is typed by its content.
    auto type = knownMimeTypeForExtension(extension);
    if (!type) type = mimeTypeForContent(file->read(0, 4096));
    return ServedFile{std::move(*file), *type};
  }
  // Paths of the page's own routes name no file: the start page routes them.
  if (!extension.empty()) return std::nullopt;
  return startPageFile(*site);
}

std::optional<TVLURLSchemeHandler::ServedFile> TVLURLSchemeHandler::startPageFile(
    const fs::path& site) const {
  std::string startPage = viewController()->startPage().value_or("index.html");
  auto relative = containedRelativePath(startPage.substr(0, startPage.find_first_of("?#")));
  auto file = relative ? openFileOrIndex(site / *relative) : std::nullopt;
  if (!file) return std::nullopt;
  return ServedFile{std::move(*file), getMimeType("")};
}

void TVLURLSchemeHandler::startURLSchemeTask(WebView&, std::shared_ptr<SchemeTask> task) {
  TVL_ASSERT_MAIN_THREAD();
  if (pluginTookTask(task)) return;
  const URLRequest& request = task->request();
  SchemeResponse response;
  response.url = request.url;
  if (!fromOwnDocument(request)) {
    TVLLog("Refused {} to a document of another origin: '{}'", request.url, request.initiator);
    response.statusCode = 403;
    response.headerFields = {{"Content-Type", contentType("text/plain")}, {"Cache-Control", "no-cache"}};
    task->didReceiveResponse(response);
    task->didFinish();
    return;
  }
  auto url = URL::parse(request.url);
  std::string extension = url ? url->pathExtension() : "";
  auto served = fileForURL(request.url);
  if (!served && url && TVLPageModule::isModulePath(url->path())) return TVLPageModule::answer(*task);
  if (served && isMediaExtension(extension)) {
    response.isHTTP = false;
    response.mimeType = served->mimeType;
    response.expectedContentLength = served->file.size();
  } else {
    response.statusCode = served ? 200 : 404;
    std::string mimeType = served ? served->mimeType : getMimeType(extension);
    response.headerFields = {{"Content-Type", contentType(mimeType)}, {"Cache-Control", "no-cache"}};
    if (served) response.headerFields["Content-Length"] = std::to_string(served->file.size());
    // Compressed SVG is answered as an HTTP server answers it; a platform whose web view does
    // not decode the coding of a scheme's answer decodes it itself.
    if (served && asciiLowercase(extension) == "svgz") response.headerFields["Content-Encoding"] = "gzip";
  }
  task->didReceiveResponse(response);
  // HEAD asks for what a GET would get, without the body.
  if (served && served->file.size() > 0 && request.httpMethod != "HEAD")
    task->didReceiveFile(std::move(served->file));
  task->didFinish();
}

void TVLURLSchemeHandler::stopURLSchemeTask(WebView&, std::shared_ptr<SchemeTask> task) {
  TVL_ASSERT_MAIN_THREAD();
  // Tasks answered from files finish inside startURLSchemeTask, so only a plugin can still have
  // work to stop.
  if (auto plugin = schemePlugin_.lock()) plugin->stopSchemeTask(task);
}

}  // namespace tvl
