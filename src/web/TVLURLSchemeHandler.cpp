#include "web/TVLURLSchemeHandler.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/MimeTypes.h"
#include "platform/Text.h"
#include "platform/URL.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLViewController.h"
#include "web/TVLPageModule.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

const std::string kAppFilePrefix = "/_app_file_";

std::string removingAll(std::string text, const std::string& part) {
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
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  fs::path relative;
  for (const auto& segment : segments) relative /= segment;
  return relative;
}

// The whole file, or nothing when it is missing, not a regular file or unreadable.
std::optional<std::int64_t> readableFileSize(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || !std::ifstream(path, std::ios::binary)) return std::nullopt;
  auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::int64_t>(size);
}

}  // namespace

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
  auto plugins = controller->pluginObjects();
  for (const auto& [name, plugin] : plugins) {
    schemePlugin_ = plugin;
    if (plugin->overrideSchemeTask(task).value_or(false)) return true;
  }
  return false;
}

std::optional<fs::path> TVLURLSchemeHandler::filePathForURL(const std::string& text) const {
  auto* controller = viewController();
  auto url = URL::parse(text);
  if (!controller || !controller->platform().bundle || !url) return std::nullopt;
  auto site = controller->platform().bundle->pathForResource(controller->wwwFolderName());
  if (!site || url->scheme() != controller->appScheme()) return std::nullopt;
  std::string path = url->path();
  // A file of the application's own folders, named by its absolute path: on a desktop nothing
  // else bounds what a page could read this way.
  if (path.rfind(kAppFilePrefix, 0) == 0)
    return appFolders(controller->platform()).resolve(removingAll(path, kAppFilePrefix));
  if (path.empty() || url->pathExtension().empty()) {
    std::string startPage = controller->startPage().value_or("index.html");
    path = startPage.substr(0, startPage.find_first_of("?#"));
  }
  auto relative = containedRelativePath(path);
  if (!relative) return std::nullopt;
  return *site / *relative;
}

void TVLURLSchemeHandler::startURLSchemeTask(WebView&, std::shared_ptr<SchemeTask> task) {
  TVL_ASSERT_MAIN_THREAD();
  if (pluginTookTask(task)) return;
  const std::string& text = task->request().url;
  auto url = URL::parse(text);
  std::string extension = url ? url->pathExtension() : "";
  auto path = filePathForURL(text);
  std::string mimeType = getMimeType(extension);

  SchemeResponse response;
  response.url = text;
  // The body comes from the file, which the platform may stream instead of holding it whole.
  std::int64_t size = -1;  // no readable file
  if (path) size = readableFileSize(*path).value_or(-1);
  if (size < 0 && url && TVLPageModule::isModulePath(url->path()))
    return TVLPageModule::answer(*task);
  if (size >= 0 && isMediaExtension(extension)) {
    response.isHTTP = false;
    response.mimeType = mimeType;
    response.expectedContentLength = size;
  } else {
    response.statusCode = size >= 0 ? 200 : 404;
    response.headerFields = {{"Content-Type", mimeType}, {"Cache-Control", "no-cache"}};
  }
  task->didReceiveResponse(response);
  // HEAD asks for what a GET would get, without the body.
  if (size > 0 && task->request().httpMethod != "HEAD") task->didReceiveFile(*path);
  task->didFinish();
}

void TVLURLSchemeHandler::stopURLSchemeTask(WebView&, std::shared_ptr<SchemeTask> task) {
  TVL_ASSERT_MAIN_THREAD();
  if (auto plugin = schemePlugin_.lock()) plugin->stopSchemeTask(task);
}

}  // namespace tvl
