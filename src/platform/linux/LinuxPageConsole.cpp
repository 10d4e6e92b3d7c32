/*
 * Carries a page's console lines and failed loads to the sink. Two scripts are put into the page's
 * top frame: one runs in the page's own script world, the other in a separate world where the
 * message handler is registered. Each message that arrives there is checked and formatted by
 * `lineForMessage`. Loads are watched apart from this, through signals on each resource the view
 * starts.
 */
#include "LinuxPageConsole.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>

#include "PageConsoleScripts.h"
#include "platform/MainThread.h"
#include "platform/Text.h"

namespace tvl {

namespace {

constexpr const char* kDataKey = "tvl-page-console";
constexpr const char* kHandlerName = "tavolinPageConsole";
constexpr const char* kWorldName = "tavolin-page-console";
constexpr std::array<const char*, 5> kLevels = {"LOG", "INFO", "WARN", "ERROR", "DEBUG"};

// A null `world` puts the script among the page's own scripts. Both kinds run at document start,
// before the page's scripts can log anything, and in the top frame only.
void addScript(WebKitUserContentManager* content, std::string_view source, const char* world) {
  std::string text(source);
  auto script = GRef<WebKitUserScript>::adopt(
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

void LinuxPageConsole::attach(WebKitWebView* view, WebKitUserContentManager* content, Sink sink) {
  TVL_ASSERT_MAIN_THREAD();
  auto* console = new LinuxPageConsole(view, content, std::move(sink));
  // The view owns the console from here and deletes it when the view goes. Attaching again to the
  // same view replaces the data under this key, which deletes the earlier console.
  g_object_set_data_full(G_OBJECT(view), kDataKey, console,
                         [](gpointer data) { delete static_cast<LinuxPageConsole*>(data); });
}

LinuxPageConsole::LinuxPageConsole(WebKitWebView* view, WebKitUserContentManager* content, Sink sink)
    : view_(view), sink_(std::make_shared<const Sink>(std::move(sink))) {
  addScript(content, kPageConsoleJS, nullptr);
  addScript(content, kPageConsoleRelayJS, kWorldName);
  webkit_user_content_manager_register_script_message_handler(content, kHandlerName, kWorldName);
  std::string signal = std::string("script-message-received::") + kHandlerName;
  // This handler captures `this`, so its connection is kept in a member and not released.
  connections_.push_back(connectSignal<void, JSCValue*>(content, signal.c_str(), [this](JSCValue* value) {
    if (!jsc_value_is_string(value)) return;
    GCharPtr text(jsc_value_to_string(value));
    if (auto line = lineForMessage(text.get())) (*sink_)(*line);
  }));
  connections_.push_back(connectSignal<void, WebKitWebResource*, WebKitURIRequest*>(
      view, "resource-load-started",
      [this](WebKitWebResource* resource, WebKitURIRequest*) { resourceStarted(resource); }));
}

// A failed load of the main document is the navigation's failure, which the host reports; any
// answer with an error status is reported here.
void LinuxPageConsole::resourceStarted(WebKitWebResource* resource) {
  // Settled now, as the load starts, because the view's main resource changes with later
  // navigations.
  bool main = resource == webkit_web_view_get_main_resource(view_);
  // The handlers, and the sink they hold, go with the resource.
  connectSignal<void>(resource, "finished", [resource, sink = sink_] {
    WebKitURIResponse* response = webkit_web_resource_get_response(resource);
    // A load without a response counts as status 0 and is not reported here; 404 is, and 304 is
    // not.
    guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (status < 400) return;
    (*sink)("ERROR: Failed to load " + terminalSafe(webkit_web_resource_get_uri(resource)) +
            ": status " + std::to_string(status));
  }).release();
  // The main document still gets the status check above, but no "failed" handler.
  if (main) return;
  connectSignal<void, GError*>(resource, "failed", [resource, sink = sink_](GError* error) {
    // Cancelled loads, such as those cut short by leaving the page, are no errors to report.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return;
    (*sink)("ERROR: Failed to load " + terminalSafe(webkit_web_resource_get_uri(resource)) + ": " +
            terminalSafe(error->message));
  }).release();
}

// The text ["WARN","low"] gives "WARN: low". Broken JSON, a list of another length or an element
// that is no string gives nothing.
std::optional<std::string> LinuxPageConsole::lineForMessage(const std::string& message) {
  auto decoded = nlohmann::json::parse(message, nullptr, false);
  if (!decoded.is_array() || decoded.size() != 2 || !decoded[0].is_string() || !decoded[1].is_string())
    return std::nullopt;
  const auto& level = decoded[0].get_ref<const std::string&>();
  // The level goes into the line as it came, without `terminalSafe`, so only the words in
  // `kLevels` pass.
  if (std::find(kLevels.begin(), kLevels.end(), level) == kLevels.end()) return std::nullopt;
  return level + ": " + terminalSafe(decoded[1].get_ref<const std::string&>());
}

}  // namespace tvl
