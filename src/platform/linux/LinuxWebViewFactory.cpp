#include "LinuxWebViewFactory.h"

#include <algorithm>
#include <filesystem>

#include "LinuxDownload.h"
#include "LinuxInspectorShortcut.h"
#include "LinuxPageConsole.h"
#include "LinuxWebView.h"
#include "platform/MainThread.h"
#include "platform/Text.h"

namespace tvl {

// The web processes' media player refuses URLs of schemes that their environment does not name.
void LinuxWebViewFactory::allowMediaScheme(const std::string& scheme) {
  constexpr const char* kVariable = "WEBKIT_GST_ALLOWED_URI_PROTOCOLS";
  const char* current = g_getenv(kVariable);
  // Setting the variable replaces the player's own list, so an unset variable starts from the
  // ordinary schemes to keep them playable.
  std::string list = current ? current : "http,https,blob";
  // The commas on both sides make this a whole-name match: with "http,https,blob", the scheme
  // "htt" is not found and gets appended, while "blob" returns early. A repeated call therefore
  // adds no duplicate.
  if (("," + list + ",").find("," + scheme + ",") != std::string::npos) return;
  g_setenv(kVariable, (list + "," + scheme).c_str(), TRUE);
}

bool LinuxWebViewFactory::servesURLScheme(const std::string& scheme) {
  static const char* const served[] = {"http", "https", "ws",   "wss",  "file",
                                       "about", "data", "blob", "ftp", "javascript"};
  // URL schemes ignore case, so "HTTPS" has to match "https".
  std::string lower = asciiLowercase(scheme);
  return std::any_of(std::begin(served), std::end(served),
                     [&](const char* name) { return lower == name; });
}

// WebKitGTK (2.50) resolves the home folder on adding a path to the sandbox and dereferences the
// failed answer when the folder does not exist (HOME of a system user, some CI). This can go
// once the engine checks it.
bool LinuxWebViewFactory::sandboxTakesPaths() {
  std::error_code error;
  return std::filesystem::is_directory(g_get_home_dir(), error);
}

LinuxWebViewFactory::LinuxWebViewFactory(Options options) : options_(std::move(options)) {}

LinuxWebViewFactory::~LinuxWebViewFactory() = default;

bool LinuxWebViewFactory::handlesURLScheme(const std::string& scheme) const {
  return servesURLScheme(scheme);
}

LinuxWebViewFactory::Context& LinuxWebViewFactory::contextFor(const void* pool) {
  // A null pool is a key like any other, so configurations without a pool share one context. Map
  // nodes stay at their address as others are added, which the returned reference and the handlers
  // that capture it rely on.
  auto [it, made] = contexts_.try_emplace(pool);
  Context& context = it->second;
  if (!made) return context;
  context.context = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
  prepareWebProcess(context);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context.context.get(), TRUE);
    context.automationStarted = connectSignal<void, WebKitAutomationSession*>(
        context.context.get(), "automation-started", [this](WebKitAutomationSession* session) {
          auto info = GRef<WebKitApplicationInfo>::adopt(webkit_application_info_new());
          webkit_application_info_set_name(info.get(), options_.applicationName.c_str());
          webkit_automation_session_set_application_info(session, info.get());
          // The session's connection is kept in the factory because this handler's locals end
          // before WebDriver asks for a view.
          sessionConnections_.push_back(connectSignal<GtkWidget*>(
              session, "create-web-view", [this] { return viewForAutomation(); }));
        });
  }
  return context;
}

// WebDriver drives the application's own window: the first web view still alive.
GtkWidget* LinuxWebViewFactory::viewForAutomation() {
  // Views are stored in creation order, so the oldest living one wins; with none alive the session
  // gets null.
  for (const auto& weak : made_) {
    if (auto view = weak.lock()) return GTK_WIDGET(view->webKitView());
  }
  return nullptr;
}

// The host's module runs in every web process: it gives the media player a source for the
// served schemes, reading the site folder, and tells the web views what their pages do.
void LinuxWebViewFactory::prepareWebProcess(Context& context) {
  webkit_web_context_set_web_process_extensions_directory(context.context.get(),
                                                          options_.webProcessDirectory.c_str());
  // The web process sees the site and the application's own folders, read only, and nothing
  // else of the user's files.
  if (sandboxTakesPaths()) {
    if (!options_.mediaRoot.empty())
      webkit_web_context_add_path_to_sandbox(context.context.get(), options_.mediaRoot.c_str(),
                                             TRUE);
    for (const auto& root : options_.appFileRoots)
      webkit_web_context_add_path_to_sandbox(context.context.get(), root.c_str(), TRUE);
  }
  context.initializeExtensions = connectSignal<void>(
      context.context.get(), "initialize-web-process-extensions", [this, &context] {
        std::vector<const char*> schemes;
        for (const auto& scheme : context.schemes) schemes.push_back(scheme.c_str());
        schemes.push_back(nullptr);
        std::vector<const char*> roots;
        for (const auto& root : options_.appFileRoots) roots.push_back(root.c_str());
        roots.push_back(nullptr);
        webkit_web_context_set_web_process_extensions_initialization_user_data(
            context.context.get(), g_variant_new("(^ass^as)", schemes.data(),
                                                 options_.mediaRoot.c_str(), roots.data()));
      });
}

void LinuxWebViewFactory::registerSchemes(Context& context,
                                          const WebViewConfiguration& configuration) {
  auto* security = webkit_web_context_get_security_manager(context.context.get());
  for (const auto& [scheme, handler] : configuration.schemeHandlers) {
    if (!context.schemes.insert(scheme).second) continue;
    // Every web view of the context asks here; the request tells which one it came from.
    webkit_web_context_register_uri_scheme(context.context.get(), scheme.c_str(),
                                           &LinuxWebViewFactory::serve, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Only documents of the scheme itself may load its URLs: a page of another origin reads
    // nothing of the application's, not even by a synchronous request or a script element.
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
  }
}

void LinuxWebViewFactory::serve(WebKitURISchemeRequest* request, gpointer) {
  auto* view = LinuxWebView::from(webkit_uri_scheme_request_get_web_view(request));
  if (view) {
    view->startSchemeTask(request);
    return;
  }
  // The request must still be finished when its view is gone, or the load would stay pending.
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No web view"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Every download of a session's pages goes through the host, which saves only those the app's
// own documents start.
void LinuxWebViewFactory::watchDownloads(WebKitNetworkSession* session) {
  if (!session || downloadWatches_.count(session)) return;
  downloadWatches_[session] = connectSignal<void, WebKitDownload*>(
      session, "download-started", [](WebKitDownload* download) { LinuxDownload::start(download); });
}

std::shared_ptr<WebView> LinuxWebViewFactory::makeWebView(Rect frame,
                                                          const WebViewConfiguration& configuration) {
  TVL_ASSERT_MAIN_THREAD();
  WebKitWebView* view = nullptr;
  bool opened = opener_ != nullptr;
  if (opened) {
    WebKitWebView* related = opener_->webKitView();
    view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
        webkit_web_view_get_user_content_manager(related), "settings",
        webkit_web_view_get_settings(related), "is-controlled-by-automation", options_.automation, nullptr));
  } else {
    Context& context = contextFor(configuration.processPool);
    registerSchemes(context, configuration);
    auto content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    auto settings = GRef<WebKitSettings>::adopt(webkit_settings_new());
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                        context.context.get(), "user-content-manager",
                                        content.get(), "settings", settings.get(),
                                        "is-controlled-by-automation", options_.automation, nullptr));
    if (options_.pageLog) LinuxPageConsole::attach(view, content.get(), options_.pageLog);
    LinuxInspectorShortcut::attach(view);
  }
  watchDownloads(webkit_web_view_get_network_session(view));
  WebViewConfiguration shown = configuration;
  shown.userScripts.insert(shown.userScripts.begin(), options_.extraUserScripts.begin(),
                           options_.extraUserScripts.end());
  auto webView = std::make_shared<LinuxWebView>(frame, std::move(shown), view, *this, opened);
  std::erase_if(made_, [](const auto& weak) { return weak.expired(); });
  made_.push_back(webView);
  return webView;
}

}  // namespace tvl
