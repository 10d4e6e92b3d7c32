/*
 * Collects facts about the device, the system and the installation into one JSON record and sends
 * it as the answer to getDeviceInfo. Maker, model, platform and version come from the platform's
 * DeviceFacts and are empty texts when the host supplies none. The installation identifier is
 * looked up in user defaults first and is created and stored there when absent, so later requests
 * repeat it.
 */
#include "plugins/device/TVLDevice.h"

#include <fmt/format.h>

#include <random>

#include "platform/DeviceFacts.h"
#include "platform/UserDefaults.h"
#include "plugins/device/TVLSystemVersion.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLDevice)

namespace {

constexpr const char* kIdentifierKey = "TVLUUID";

// A random (version 4) UUID in upper-case canonical text.
std::string newUUIDString() {
  std::random_device source;
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int i = 0; i < 16; ++i) {
    int value = byte(source);
    // Byte 6 keeps its low four bits and byte 8 its low six, so a drawn 0xFF becomes 4F or BF.
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits.
    if (i == 6) value = (value & 0x0F) | 0x40;
    if (i == 8) value = (value & 0x3F) | 0x80;
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += fmt::format("{:02X}", value);
  }
  return text;
}

}  // namespace

TVLDevice::TVLDevice() {
  defineActions<TVLDevice>({{"getDeviceInfo:", &TVLDevice::getDeviceInfo}});
}

void TVLDevice::getDeviceInfo(const TVLInvokedUrlCommand& command) {
  sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK, deviceProperties()),
      command.callbackId());
}

json TVLDevice::deviceProperties() {
  const DeviceFacts* device = platform().deviceFacts.get();
  json record = json::object();
  record["manufacturer"] = device ? device->manufacturer() : "";
  record["model"] = modelVersion();
  record["platform"] = device ? device->platformName() : "";
  record["version"] = device ? device->systemVersion() : "";
  record["uuid"] = uniqueAppInstanceIdentifier(device);
  record["tavolin"] = tavolinVersion();
  record["isVirtual"] = isVirtual();
  record["isiOSAppOnMac"] = isiOSAppOnMac();
  return record;
}

// A stored identifier wins over the vendor's, so the answer stays the same even if the vendor's
// changes later. Without user defaults nothing is kept, and a random identifier differs from call
// to call.
std::string TVLDevice::uniqueAppInstanceIdentifier(const DeviceFacts* device) {
  UserDefaults* defaults = platform().userDefaults.get();
  if (defaults) {
    // An empty entry is no identifier: it is replaced rather than handed out.
    if (auto stored = defaults->stringForKey(kIdentifierKey); stored && !stored->empty())
      return *stored;
  }
  std::optional<std::string> vendor = device ? device->identifierForVendor() : std::nullopt;
  // The vendor identifier can be missing for a while; a random one is never empty.
  std::string identifier = vendor && !vendor->empty() ? *vendor : newUUIDString();
  if (defaults) {
    defaults->setString(kIdentifierKey, identifier);
    defaults->synchronize();
  }
  return identifier;
}

std::string TVLDevice::tavolinVersion() { return TAVOLIN_VERSION; }

bool TVLDevice::isiOSAppOnMac() const {
  const DeviceFacts* device = platform().deviceFacts.get();
  // The comparison is numeric, so 9.3 ranks below 14.0.0 and answers false before the platform is
  // asked.
  if (!device || TVLCompareSystemVersion(device->systemVersion(), "14.0.0") < 0) return false;
  return device->isiOSAppOnMac();
}

std::string TVLDevice::modelVersion() const {
  const DeviceFacts* device = platform().deviceFacts.get();
  return device ? device->model() : "";
}

}  // namespace tvl
