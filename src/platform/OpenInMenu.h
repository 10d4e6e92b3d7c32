#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tvl {

struct OpenInRequest {
  std::string fileURL;
  // Uniform type identifier that the receiving applications look for; may be empty.
  std::string uti;
  // Extra values handed to the receiving application; null for none.
  nlohmann::json annotation;
};

// A menu of the applications that can open a file; picking one hands the file over.
// Main thread only.
class OpenInMenu {
 public:
  struct Delegate {
    // The identifier of the application the file is about to be sent to.
    std::function<void(const std::string& application)> willBeginSendingToApplication;
    std::function<void()> didDismissOpenInMenu;
  };

  virtual ~OpenInMenu() = default;
  virtual void present(const OpenInRequest& request, Delegate delegate) = 0;
};

}  // namespace tvl
