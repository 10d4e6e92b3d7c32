/*
 * Saves a web view's downloads under names that no existing file has, and tells the view's
 * navigation delegate how each ended. LinuxDownload::start asks the delegate first, then takes one
 * of two paths: an address the view serves itself is cancelled in WebKit and written by
 * SavedAnswer, while any other gets a LinuxDownload that follows WebKit's signals and deletes
 * itself on the last one. Both paths reserve the file by creating it empty, so a later failure has
 * to remove it. The view is held weakly: once it is gone, the file is still dealt with but nobody
 * is told.
 */
#include "LinuxDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "LinuxWebView.h"
#include "platform/MainThread.h"
#include "platform/Text.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNumber = 9999;

// Room for " (9999)" within the file system's 255 bytes of a name.
constexpr std::size_t kMaxNameBytes = 240;

// The last component of the suggested name, its controls blanked (a terminal or a file
// manager would act on them), cut to a length every file system takes.
std::string fileNameOf(const std::string& suggested) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string name = terminalSafe(suggested.substr(suggested.find_last_of('/') + 1));
  if (name.size() > kMaxNameBytes) {
    // Steps back over UTF-8 continuation bytes so that no character is split: with a three-byte
    // character at bytes 239 to 241, byte 240 is a continuation, and the cut moves to 239.
    std::size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  // A suggestion ending in a slash leaves nothing, and the dot names mean folders; neither can
  // name a file.
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string numbered(const std::string& name, int number) {
  if (number == 0) return name;
  // The number goes before the last extension only: "a.tar.gz" with 2 becomes "a.tar (2).gz".
  fs::path path(name);
  std::string stem = path.stem().string();
  std::string extension = path.extension().string();
  return stem + " (" + std::to_string(number) + ")" + extension;
}

// The name a URL's file goes by: its path's last component.
std::string fileNameOfURL(const std::string& url) {
  // The query and fragment go first, as they may hold slashes. Unescaping comes after the split; a
  // slash it brings out is dealt with by fileNameOf. A malformed escape gives null, hence an empty
  // name, which ends up as "download".
  std::string path = url.substr(0, url.find_first_of("?#"));
  GCharPtr name(g_uri_unescape_string(path.substr(path.find_last_of('/') + 1).c_str(), nullptr));
  return name ? name.get() : "";
}

// The answer of the app's own scheme to a download, written into the reserved file; WebKit's
// downloads cannot fetch that scheme.
class SavedAnswer : public SchemeTask {
 public:
  SavedAnswer(std::weak_ptr<LinuxWebView> view, URLRequest request, fs::path destination)
      : view_(std::move(view)),
        request_(std::move(request)),
        destination_(std::move(destination)),
        out_(destination_, std::ios::binary | std::ios::trunc) {}

  const URLRequest& request() const override { return request_; }
  void didReceiveResponse(const SchemeResponse& response) override {
    status_ = response.statusCode;
  }
  void didReceiveData(std::vector<std::uint8_t> data) override {
    out_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  // Copied a piece at a time, so that a large file is never held whole.
  void didReceiveFile(OpenedFile file) override {
    constexpr std::int64_t kPiece = 1 << 20;
    // A file of 2.5 MiB takes three rounds, the last expecting half a MiB. A shorter piece than
    // expected sets the fail bit, which ends the loop and makes didFinish discard the file.
    for (std::int64_t offset = 0; offset < file.size() && out_; offset += kPiece) {
      auto piece = file.read(offset, kPiece);
      if (std::int64_t(piece.size()) < std::min(kPiece, file.size() - offset))
        out_.setstate(std::ios::failbit);
      didReceiveData(std::move(piece));
    }
  }
  void didFinish() override {
    // Closed before the check, because the last buffered bytes are written here and a full disk
    // may show only now.
    out_.close();
    auto view = view_.lock();
    auto* delegate = view ? view->navigationDelegate() : nullptr;
    bool saved = out_.good() && status_ >= 200 && status_ < 300;
    if (!saved) {
      std::error_code removed;
      fs::remove(destination_, removed);
    }
    if (!delegate) return;
    if (saved) {
      delegate->didFinishDownload(*view, request_.url, destination_);
    } else {
      std::string why = status_ >= 300 ? "status " + std::to_string(status_)
                                       : "cannot write " + destination_.string();
      delegate->didFailDownload(*view, request_.url, WebError{status_, why});
    }
  }

 private:
  std::weak_ptr<LinuxWebView> view_;
  URLRequest request_;
  // Declared before out_, which is opened from this member during construction.
  fs::path destination_;
  std::ofstream out_;
  int status_ = 0;
};

void saveServed(LinuxWebView& view, const std::string& url) {
  std::string error;
  auto name = view.takeDownloadName(url).value_or(fileNameOfURL(url));
  auto destination = LinuxDownload::reserve(LinuxDownload::folder(), name, error);
  auto* delegate = view.navigationDelegate();
  if (!destination) {
    if (delegate) delegate->didFailDownload(view, url, WebError{0, error});
    return;
  }
  URLRequest request{url};
  request.mainDocumentURL = view.URL();
  view.runSchemeTask(std::make_shared<SavedAnswer>(view.weak_from_this(), request, *destination));
}

}  // namespace

void LinuxDownload::start(WebKitDownload* download) {
  TVL_ASSERT_MAIN_THREAD();
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string url = uri ? uri : "";
  auto* view = LinuxWebView::from(webkit_download_get_web_view(download));
  auto* delegate = view ? view->navigationDelegate() : nullptr;
  // Without a delegate nobody can allow the download, so it is refused.
  if (!delegate || !delegate->shouldAllowDownload(*view, url, view->downloadStarter(url))) {
    webkit_download_cancel(download);
    return;
  }
  if (view->servesScheme(url)) {
    // No LinuxDownload is connected yet, so this cancellation is not reported as a failure.
    webkit_download_cancel(download);
    saveServed(*view, url);
    return;
  }
  // Owned by its signals' end: freed once the download has finished.
  new LinuxDownload(download, view->weak_from_this(), std::move(url));
}

LinuxDownload::LinuxDownload(WebKitDownload* download, std::weak_ptr<LinuxWebView> view,
                             std::string url)
    : download_(GRef<WebKitDownload>::retain(download)),
      view_(std::move(view)),
      url_(std::move(url)) {
  // The handlers capture the bare this; the connections are members, so they end together with the
  // object.
  connections_.push_back(connectSignal<gboolean, const char*>(
      download, "decide-destination",
      [this](const char* suggested) { return decideDestination(suggested); }));
  connections_.push_back(
      connectSignal<void, GError*>(download, "failed", [this](GError* error) { failed(error); }));
  connections_.push_back(connectSignal<void>(download, "finished", [this] { finished(); }));
}

fs::path LinuxDownload::folder() {
  if (const char* folder = g_getenv("XDG_DOWNLOAD_DIR"); folder && *folder) return folder;
  const char* chosen = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  fs::path home = g_get_home_dir();
  // GLib can name the home folder itself when no download folder is configured; downloads then go
  // to its Downloads folder instead.
  if (chosen && fs::path(chosen).lexically_normal() != home.lexically_normal()) return chosen;
  return home / "Downloads";
}

std::optional<fs::path> LinuxDownload::reserve(const fs::path& folder, const std::string& suggested,
                                               std::string& error) {
  // This error is not looked at: if the folder is missing, creating the file below fails and gives
  // the reason.
  std::error_code made;
  fs::create_directories(folder, made);
  std::string name = fileNameOf(suggested);
  // Number 0 is the plain name, so "report.pdf" is tried before "report (1).pdf".
  for (int number = 0; number <= kMaxNumber; ++number) {
    fs::path candidate = folder / numbered(name, number);
    // Created here, so that no other writer can take the name before the download does.
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return candidate;
    }
    // Only a taken name is worth another number; a cause such as a missing permission would fail
    // for every candidate.
    if (errno != EEXIST) {
      error = "cannot create " + candidate.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  error = "every name for " + name + " is taken in " + folder.string();
  return std::nullopt;
}

gboolean LinuxDownload::decideDestination(const char* suggested) {
  std::string error;
  destination_ = reserve(folder(), suggested ? suggested : "", error);
  if (!destination_) {
    // Reported before cancelling, because the cancellation raises "failed" too and only the first
    // message gets through.
    reportFailure(error);
    webkit_download_cancel(download_.get());
    return TRUE;
  }
  // The file is the one reserved above, empty.
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), destination_->c_str());
  return TRUE;
}

void LinuxDownload::failed(const GError* error) {
  // Unset when the download failed before a file was reserved; otherwise the file is empty or
  // partial and must not stay behind.
  if (destination_) {
    std::error_code removed;
    fs::remove(*destination_, removed);
  }
  reportFailure(error && error->message ? error->message : "unknown error");
}

void LinuxDownload::reportFailure(const std::string& message) {
  if (failed_) return;
  // Set even when no delegate is left to tell, since finished reads it to know that the download
  // did not succeed.
  failed_ = true;
  auto view = view_.lock();
  if (auto* delegate = view ? view->navigationDelegate() : nullptr)
    delegate->didFailDownload(*view, url_, WebError{0, message});
}

void LinuxDownload::finished() {
  auto view = view_.lock();
  auto* delegate = view ? view->navigationDelegate() : nullptr;
  // WebKit emits "finished" after a failure as well, so the signal alone does not mean success.
  if (!failed_ && destination_ && delegate) delegate->didFinishDownload(*view, url_, *destination_);
  // Nothing may touch the object after this; its destruction also disconnects the signals and
  // drops the reference to the download.
  delete this;
}

}  // namespace tvl
