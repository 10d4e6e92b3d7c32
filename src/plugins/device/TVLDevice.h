#pragma once

#include <string>

#include "runtime/TVLPlugin.h"

namespace tvl {

class DeviceFacts;

// Describes the device, the system, the host's version and this installation of the
// application; the installation identifier is kept in user defaults under "TVLUUID".
class TVLDevice : public TVLPlugin {
 public:
  TVLDevice();

  void getDeviceInfo(const TVLInvokedUrlCommand& command);

  json deviceProperties();
  std::string uniqueAppInstanceIdentifier(const DeviceFacts* device);
  static std::string tavolinVersion();
  bool isVirtual() const { return false; }
  bool isiOSAppOnMac() const;
  std::string modelVersion() const;
};

}  // namespace tvl
