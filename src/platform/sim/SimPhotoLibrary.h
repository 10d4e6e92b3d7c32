#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/PhotoLibrary.h"
#include "platform/RunLoop.h"

namespace tvl {

// Keeps the saved images; each save ends in a later turn of the loop, failing with `failure`
// when a test sets it.
class SimPhotoLibrary : public PhotoLibrary {
 public:
  explicit SimPhotoLibrary(std::shared_ptr<RunLoop> runLoop) : runLoop_(std::move(runLoop)) {}

  void saveImage(const Image& image, Completion completion) override {
    std::optional<std::string> error;
    {
      std::lock_guard lock(mutex_);
      error = failure;
      if (!error) saved_.push_back(image);
    }
    runLoop_->post([completion = std::move(completion), error] {
      if (completion) completion(error);
    });
  }
  std::vector<Image> saved() const {
    std::lock_guard lock(mutex_);
    return saved_;
  }

  std::optional<std::string> failure;

 private:
  std::shared_ptr<RunLoop> runLoop_;
  mutable std::mutex mutex_;
  std::vector<Image> saved_;
};

}  // namespace tvl
