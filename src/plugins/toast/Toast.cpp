/*
 * Checks the page's toast options and hands them to a ViewToast made for the single call. What
 * must outlive the call sits in state_, shared by these short-lived objects. show answers once
 * when the bubble starts and keeps the callback for the event that ends it.
 */
#include "plugins/toast/Toast.h"

#include "platform/Text.h"
#include "platform/WebView.h"
#include "plugins/toast/ViewToast.h"
#include "runtime/TVLIntValue.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(Toast)

namespace {

// "short" and "long", in any letter case, have fixed lengths; numbers and other strings go through
// tvl_intValue.
std::int32_t durationMilliseconds(const json& duration) {
  if (duration.is_string()) {
    std::string name = asciiLowercase(duration.get<std::string>());
    if (name == "short") return 2000;
    if (name == "long") return 4000;
  }
  return tvl_intValue(duration);
}

TVLPluginResult error(const char* message) {
  return TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, message);
}

}  // namespace

Toast::Toast() : state_(std::make_shared<ToastState>()) {
  defineActions<Toast>({
      {"show:", &Toast::show},
      {"hide:", &Toast::hide},
  });
}

void Toast::show(const TVLInvokedUrlCommand& command) {
  json options = command.argumentAtIndex(0, json::object(), TVLArgumentKind::Object).value();
  // A missing key reads as null, which fails the position and message checks below like a wrong
  // value.
  auto value = [&](const char* key) { return options.contains(key) ? options[key] : json(); };
  json position = value("position");
  if (position != "top" && position != "center" && position != "bottom") {
    sendPluginResult(error("invalid position. valid options are 'top', 'center' and 'bottom'"),
                     command.callbackId());
    return;
  }
  json message = value("message");
  auto web = webView();
  if (!message.is_string() || !web) {
    sendPluginResult(error("invalid message"), command.callbackId());
    return;
  }
  std::optional<json> data;
  if (options.contains("data")) data = options["data"];
  json styling = value("styling");
  // Runs before the "started" answer, so a bubble being replaced sends its "hide" event ahead of
  // it.
  ViewToast(web, platform(), state_)
      .makeToastAddPixelsY(
          message.get<std::string>(), durationMilliseconds(value("duration")) / 1000.0,
          position.get<std::string>(), tvl_intValue(value("addPixelsY")), data,
          styling.is_object() ? styling : json(), commandDelegate(), command.callbackId());
  TVLPluginResult started(TVLResultStatus_OK, std::nullopt);
  // Without this the later "touch" or "hide" event would have no callback to arrive at.
  started.setKeepCallbackAsBool(true);
  sendPluginResult(started, command.callbackId());
}

void Toast::hide(const TVLInvokedUrlCommand& command) {
  // Answers OK also when no web view or no toast is there to hide.
  if (auto web = webView()) ViewToast(web, platform(), state_).hideToast();
  sendPluginResult(TVLPluginResult::resultWithStatus(TVLResultStatus_OK), command.callbackId());
}

}  // namespace tvl
