#pragma once

#include "platform/DeviceFacts.h"

namespace tvl {

class SimDeviceFacts : public DeviceFacts {
 public:
  std::string platformName() const override { return "SimOS"; }
  std::string manufacturer() const override { return maker; }
  std::string model() const override { return modelName; }
  std::string systemVersion() const override { return version; }
  std::optional<std::string> identifierForVendor() const override { return vendorIdentifier; }
  bool isiOSAppOnMac() const override { return onDesktop; }

  std::string maker = "Sim Works";
  std::string modelName = "SimDevice1,1";
  std::string version = "17.4";
  // Reset it to play a device that has no identifier.
  std::optional<std::string> vendorIdentifier = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  bool onDesktop = false;
};

}  // namespace tvl
