#pragma once

#include <optional>
#include <string>

namespace tvl {

// What the system says about the machine the host runs on.
class DeviceFacts {
 public:
  virtual ~DeviceFacts() = default;

  // The operating system's family, such as "Linux".
  virtual std::string platformName() const = 0;
  // Who made the machine; empty when the system does not say.
  virtual std::string manufacturer() const = 0;
  virtual std::string model() const = 0;
  virtual std::string systemVersion() const = 0;
  // Shared by the applications of one vendor on this machine; absent when it cannot be made.
  virtual std::optional<std::string> identifierForVendor() const = 0;
  virtual bool isiOSAppOnMac() const = 0;
};

}  // namespace tvl
