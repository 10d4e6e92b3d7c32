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

std::string feature(const std::string& service, const std::string& className) {
  return "<feature name='" + service + "'><param name='ios-package' value='" + className +
         "'/></feature>\n";
}

}  // namespace

TVL_REGISTER_PLUGIN(FuzzEcho)

FuzzHost& FuzzHost::shared() {
  static FuzzHost host;
  return host;
}

FuzzHost::FuzzHost() {
  TVLSetLogSink([](const std::string&) {});
  app_.writeConfig("<preference name='Scheme' value='app'/>\n" + feature("Echo", "FuzzEcho") +
                   feature("Device", "TVLDevice") + feature("NetworkStatus", "TVLConnection") +
                   feature("Notification", "TVLNotification") + feature("Toast", "Toast") +
                   feature("SocialSharing", "SocialSharing") +
                   feature("UniversalLinks", "TULPlugin") + feature("StatusBar", "TVLStatusBar") +
                   feature("LaunchReview", "LaunchReview") + feature("Geolocation", "TVLLocation") +
                   feature("SQLitePlugin", "SQLitePlugin"));
  app_.write("www/index.html", "<html></html>");
  app_.write("www/css/site.css", "body{}");
  app_.write("secret.txt", OutsideSecret);
  sim_ = std::make_unique<SimPlatform>(app_.root());
  sim_->platform.httpClient = nullptr;
  controller_ = std::make_unique<TVLViewController>(sim_->platform);
  controller_->view();
  settle();
}

void FuzzHost::call(const std::string& service, const std::string& action,
                    const json& arguments) {
  webView().postScriptMessage("tavolin", json::array({"fuzz1", service, action, arguments}));
}

void FuzzHost::settle() {
  sim_->settle();
  // The user answers every panel and sheet, so that their answers run too.
  for (std::size_t i = 0; i < sim_->alerts->shown.size(); ++i) sim_->alerts->press(i, 0);
  for (std::size_t i = 0; i < sim_->shareSheet->shown.size(); ++i)
    sim_->shareSheet->close(i, std::nullopt, false);
  sim_->settle();
  sim_->alerts->shown.clear();
  sim_->alerts->notices.clear();
  sim_->shareSheet->shown.clear();
  sim_->mail->shown.clear();
  webView().evaluations.clear();
}

}  // namespace tvl::fuzz
