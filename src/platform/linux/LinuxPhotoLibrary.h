#pragma once

#include <filesystem>
#include <memory>

#include "platform/PhotoLibrary.h"

namespace tvl {

class RunLoop;

// The user's pictures folder: $XDG_PICTURES_DIR, else the folder the desktop's user-dirs name,
// else ~/Pictures. Each image becomes a new PNG file there. Any thread; the save runs on the
// calling thread.
class LinuxPhotoLibrary : public PhotoLibrary {
 public:
  explicit LinuxPhotoLibrary(std::shared_ptr<RunLoop> mainLoop) : mainLoop_(std::move(mainLoop)) {}

  void saveImage(const Image& image, Completion completion) override;

  static std::filesystem::path picturesFolder();

 private:
  std::shared_ptr<RunLoop> mainLoop_;
};

}  // namespace tvl
