// Data URIs and attachment names as the page hands them to the sharing service. A stored data
// URI always lands directly in the documents folder, whatever name it carries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHost.h"
#include "platform/AppFolders.h"
#include "platform/URL.h"
#include "plugins/sharing/SocialSharing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  std::string text(reinterpret_cast<const char*>(data), size);
  using tvl::SocialSharing;
  SocialSharing::getBasenameFromAttachmentPath(text);
  SocialSharing::getMimeTypeFromFileExtension(text);
  SocialSharing::dataFromBase64String(text);

  auto sharing =
      std::dynamic_pointer_cast<SocialSharing>(host.controller->getCommandInstance("SocialSharing"));
  std::string uri = text.rfind("data:", 0) == 0 ? text : "data:" + text;
  auto stored = sharing->getFile(tvl::json(uri));
  auto url = stored ? tvl::URL::parse(*stored) : std::nullopt;
  if (!url) std::abort();
  std::filesystem::path path = url->path();
  if (path.parent_path() != host.sim->platform.appFolders->documentsFolder()) std::abort();
  sharing->getImage(tvl::json(uri));
  sharing->cleanupStoredFiles();
  return 0;
}
