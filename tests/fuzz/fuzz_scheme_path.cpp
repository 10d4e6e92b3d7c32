// URLs the page requests from the application's scheme. Whatever the path, a file outside the
// site is served only through "/_app_file_", a file outside the application's folders never
// (whether named directly, through a link or by climbing), and every task is answered in order,
// once. Inputs name the folder outside as "@OUT@" and the Documents folder as "@DOCS@".
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "platform/AppFolders.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kForeignSecret = "outside the app's folders";

// A folder outside every folder of the application, with links to it and to its file from
// Documents; a folder beside Documents whose name begins with its name; a FIFO in Documents,
// which no answer may wait on.
class Places {
 public:
  explicit Places(const fs::path& documents) : documents_(documents), sibling_(documents.string() + "-old") {
    std::string pattern = (fs::temp_directory_path() / "tavolin-fuzz-outside-XXXXXX").string();
    outside_ = mkdtemp(pattern.data());
    std::ofstream(outside_ / "secret.txt") << kForeignSecret;
    std::ofstream(documents_ / "inside.txt") << "in the documents";
    std::error_code error;
    fs::create_directory_symlink(outside_, documents_ / "outside", error);
    fs::create_symlink(outside_ / "secret.txt", documents_ / "secret-link", error);
    fs::create_directories(sibling_, error);
    std::ofstream(sibling_ / "secret.txt") << kForeignSecret;
    mkfifo((documents_ / "fifo.mp4").c_str(), 0600);
  }
  ~Places() {
    std::error_code error;
    fs::remove_all(outside_, error);
    fs::remove_all(sibling_, error);
  }

  std::string named(std::string text) const {
    replace(text, "@OUT@", outside_.string());
    replace(text, "@DOCS@", documents_.string());
    return text;
  }

 private:
  static void replace(std::string& text, const char* token, const std::string& path) {
    for (auto at = text.find(token); at != std::string::npos;
         at = text.find(token, at + path.size()))
      text.replace(at, std::strlen(token), path);
  }

  fs::path documents_;
  fs::path sibling_;
  fs::path outside_;
};

std::string bodyOf(const tvl::SimSchemeTask& task) {
  return task.bodies.empty() ? "" : std::string(task.bodies[0].begin(), task.bodies[0].end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  static const Places places(host.sim->platform.appFolders->documentsFolder());
  std::string path = places.named(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& prefix : {"app://localhost", "app://", "APP://localhost", "http://x"}) {
    std::string url = prefix + path;
    auto task = host.webView()->startSchemeTask(url);
    if (!task) continue;
    if (task->finishCount != 1 || task->responses.size() != 1 || task->bodies.size() > 1)
      std::abort();
    std::string body = bodyOf(*task);
    if (body == kForeignSecret) std::abort();
    if (body == tvl::fuzz::kOutsideSecret && url.find("_app_file_") == std::string::npos)
      std::abort();
  }
  tvl::fuzz::endInput(host);
  return 0;
}
