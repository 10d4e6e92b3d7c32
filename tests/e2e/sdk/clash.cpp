// A module whose class has a built-in service's name; the built-in one must stay.
#include "runtime/TVLModule.h"

class Toast : public tvl::TVLPlugin {
 public:
  Toast() { defineActions<Toast>({{"hide:", &Toast::hide}}); }

 private:
  void hide(const tvl::TVLInvokedUrlCommand& command) {
    sendPluginResult(tvl::TVLPluginResult::resultWithStatusMessageAsString(tvl::TVLResultStatus_OK, "the module's Toast"),
                     command.callbackId());
  }
};

TVL_SERVICE_MODULE(services) { services.add<Toast>("Toast"); }
