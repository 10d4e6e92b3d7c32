#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ImageCodec.h"

namespace tvl {

// The user's picture collection. Any thread.
class PhotoLibrary {
 public:
  // Nothing on success, else a description of the failure for the user.
  using Completion = std::function<void(const std::optional<std::string>& error)>;

  virtual ~PhotoLibrary() = default;
  // Starts saving; `completion` runs once, on the main thread, when the save has ended.
  virtual void saveImage(const Image& image, Completion completion) = 0;
};

}  // namespace tvl
