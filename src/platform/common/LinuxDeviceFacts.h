#pragma once

#include <filesystem>

#include "platform/DeviceFacts.h"

namespace tvl {

// The machine as Linux describes it: the DMI vendor and product name (else the machine type),
// the distribution's version, and a vendor identifier that is stable per machine and vendor but
// does not give the machine's own identifier away.
class LinuxDeviceFacts : public DeviceFacts {
 public:
  // `vendor` names the application's maker; `root` is where the system's files are read from.
  explicit LinuxDeviceFacts(std::string vendor, std::filesystem::path root = "/");

  std::string platformName() const override { return "Linux"; }
  std::string manufacturer() const override;
  std::string model() const override;
  std::string systemVersion() const override;
  std::optional<std::string> identifierForVendor() const override;
  bool isiOSAppOnMac() const override { return false; }

  // The vendor part of a reverse-domain application identifier: all but its last component.
  static std::string vendorOfApplicationId(const std::string& applicationId);

 private:
  std::string vendor_;
  std::filesystem::path root_;
};

}  // namespace tvl
