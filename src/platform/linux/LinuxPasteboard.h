#pragma once

#include <optional>
#include <string>

#include "platform/Pasteboard.h"

namespace tvl {

// The display's clipboard. Text types go on it as text; others are not offered on a desktop.
// Main thread only.
class LinuxPasteboard : public Pasteboard {
 public:
  void setValue(const std::string& value, const std::string& type) override;

  // The text the clipboard holds from this application, if any.
  static std::optional<std::string> localText();
};

}  // namespace tvl
