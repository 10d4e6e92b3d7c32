#include "FuzzHost.h"

#include "runtime/TVLLog.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl::fuzz {

namespace {

// Answers with what it was given, in each message form the bridge knows.
class FuzzEcho : public TVLPlugin {
 public:
  FuzzEcho() { defineActions<FuzzEcho>({{"echo:", &FuzzEcho::echo}}); }

  void echo(const TVLInvokedUrlCommand& command) {
    auto first = command.argumentAtIndex(0);
    auto text = command.argumentAtIndex(1, "", TVLArgumentKind::String);
    auto result = first.is_binary()
                      ? TVLPluginResult::resultWithStatusMessageAsArrayBuffer(
                            TVLResultStatus_OK, first.get_binary())
                      : TVLPluginResult::resultWithStatusMessageAsMultipart(
                            TVLResultStatus_OK, command.arguments());
    result.setKeepCallbackAsBool(text == "keep");
    commandDelegate()->sendPluginResult(result, command.callbackId());
  }
};

}  // namespace

TVL_REGISTER_PLUGIN(FuzzEcho)

FuzzHost& FuzzHost::shared() {
  static FuzzHost host;
  return host;
}

FuzzHost::FuzzHost() {
  TVLSetLogSink([](const std::string&) {});
  app_.writeConfig(R"(<preference name="TavolinWebViewEngine" value="TestEngine" />
<feature name="Echo"><param name="ios-package" value="FuzzEcho" /></feature>)");
  app_.write("www/index.html", "<html></html>");
  sim_ = std::make_unique<SimPlatform>(app_.root());
  controller_ = std::make_unique<TVLViewController>(sim_->platform);
  controller_->view();
}

void FuzzHost::settle() {
  sim_->settle();
  webView().evaluations.clear();
}

}  // namespace tvl::fuzz
