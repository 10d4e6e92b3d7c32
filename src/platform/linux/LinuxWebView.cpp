#include "LinuxWebView.h"

#include <cassert>
#include <cmath>
#include <set>
#include <string_view>

#include "FrameScripts.h"
#include "LinuxFrameRelay.h"
#include "LinuxSchemeTask.h"
#include "LinuxWebViewFactory.h"
#include "SealedFile.h"
#include "platform/Descriptors.h"
#include "platform/JSONNesting.h"
#include "platform/MainThread.h"
#include "platform/Text.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {

namespace {

// Set on the WebKitWebView while this object lives, so that from() gives null afterwards and not a
// dangling pointer.
constexpr const char* kWebViewKey = "tvl-web-view";
// On a user content manager: the web view that installed its message handlers, and so takes the
// messages of every web view sharing it.
constexpr const char* kHandlersOwnerKey = "tvl-handlers-owner";

// The value's JSON form, decoded; undefined and values without one give null.
nlohmann::json jsonOf(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value)) return nullptr;
  // Strings are the common case (commands the page posts, batches it queued); they need no
  // JSON round.
  if (jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    return text ? nlohmann::json(text.get()) : nlohmann::json();
  }
  GCharPtr text(jsc_value_to_json(value, 0));
  // What nests deeper than the page's data may is not read: copying it would recurse once per
  // level.
  if (!text || jsonTextNestsDeeperThan(text.get(), kJSONNestingLimit)) return nullptr;
  // Parsing without exceptions: text that is not JSON comes back as discarded, and then becomes
  // null.
  auto decoded = nlohmann::json::parse(text.get(), nullptr, false);
  return decoded.is_discarded() ? nlohmann::json() : decoded;
}

NavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    default: return NavigationType::Other;
  }
}

// `pageURL` is the main document's for a navigation of a sub-frame, nothing for the main
// frame's or a new window's.
NavigationAction navigationActionOf(WebKitNavigationAction* action, bool targetsMainFrame,
                                    const std::optional<std::string>& pageURL) {
  NavigationAction result;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr)
    result.request.url = uri;
  result.request.mainDocumentURL = pageURL.value_or(result.request.url);
  result.request.isRedirect = webkit_navigation_action_is_redirect(action);
  result.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  result.targetsMainFrame = targetsMainFrame;
  return result;
}

// The serialised origin of a URL, "null" for one without (data:, about:, file:).
std::string originOf(const std::string& url) {
  std::string inner = url.starts_with("blob:") ? url.substr(5) : url;
  auto* origin = webkit_security_origin_new_for_uri(inner.c_str());
  GCharPtr text(origin ? webkit_security_origin_to_string(origin) : nullptr);
  if (origin) webkit_security_origin_unref(origin);
  return text ? text.get() : "null";
}

// How long a reload waits when the web process cannot be started for lack of descriptors.
constexpr std::chrono::seconds kReloadRetry{1};

WebError webErrorOf(const GError* error) {
  return WebError{error->code, error->message ? error->message : ""};
}

// A page panel kept open until its completion runs; closed with the page's default answer if
// the completion is dropped without running.
class OpenDialog {
 public:
  // The reference keeps the dialog open after the signal handler has returned, until close().
  explicit OpenDialog(WebKitScriptDialog* dialog)
      : dialog_(GRef<WebKitScriptDialog>::retain(dialog)) {}
  ~OpenDialog() { close(); }
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;
  WebKitScriptDialog* get() const { return dialog_.get(); }
  void close() {
    // A completion that has run leaves nothing for the destructor to close.
    if (!dialog_) return;
    webkit_script_dialog_close(dialog_.get());
    dialog_.reset();
  }

 private:
  GRef<WebKitScriptDialog> dialog_;
};

// Carries a completion through WebKit's C callback: allocated by doEvaluateJavaScript(), taken
// back and freed by finished().
struct Evaluation {
  WebView::EvaluationCompletion completion;

  static void finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* raw = nullptr;
    // The result is fetched even when nobody waits for it, so that the value and the error are
    // released. On failure the value is null, which jsonOf() turns into a null JSON value.
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw);
    GErrorPtr error(raw);
    auto owned = GRef<JSCValue>::adopt(value);
    if (!evaluation->completion) return;
    std::optional<WebError> failure;
    if (error) failure = webErrorOf(error.get());
    evaluation->completion(jsonOf(value), failure);
  }
};

}  // namespace

LinuxWebView::LinuxWebView(Rect frame, WebViewConfiguration configuration, WebKitWebView* webView,
                           LinuxWebViewFactory& factory, bool sharesContent)
    : WebView(std::move(configuration)),
      LinuxView(frame),
      webView_(GRef<WebKitWebView>::adopt(webView)),
      factory_(factory),
      sharesContent_(sharesContent) {
  g_object_set_data(G_OBJECT(webView), kWebViewKey, this);
  gtk_widget_set_hexpand(GTK_WIDGET(webView), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(webView), TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(widget()), GTK_WIDGET(webView));
  // Read before installContent() has applyUserAgent() overwrite the setting; it is the base to
  // which the application name is added.
  defaultUserAgent_ = webkit_settings_get_user_agent(webkit_web_view_get_settings(webView));
  // A shared content manager gets its scripts and handlers from its owner; adding the scripts
  // again would run them twice in a page.
  if (!sharesContent_) installContent();
  connectSignals();
}

LinuxWebView::~LinuxWebView() {
  // No signal may reach an object that is being taken apart.
  connections_.clear();
  auto* content = G_OBJECT(webkit_web_view_get_user_content_manager(webView_.get()));
  // Another web view may own the shared manager's handlers; its entry stays.
  if (g_object_get_data(content, kHandlersOwnerKey) == this)
    g_object_set_data(content, kHandlersOwnerKey, nullptr);
  g_object_set_data(G_OBJECT(webView_.get()), kWebViewKey, nullptr);
}

LinuxWebView* LinuxWebView::from(WebKitWebView* webView) {
  return static_cast<LinuxWebView*>(g_object_get_data(G_OBJECT(webView), kWebViewKey));
}

// The ports that WebKit never connects to (the Fetch standard's bad ports). A main-frame load
// of one ends without a word: no failure, an empty page.
bool LinuxWebView::refusesPortOf(const std::string& url) {
  static const std::set<int> refused = {
      1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,
      43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,
      115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,
      514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,  587,  601,  636,  989,
      990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665,
      6666, 6667, 6668, 6669, 6679, 6697, 10080};
  auto uri = GOwned<GUri, g_uri_unref>(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri.get());
  bool web = g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
  return web && refused.count(g_uri_get_port(uri.get()));
}

void LinuxWebView::installContent() {
  auto* settings = webkit_web_view_get_settings(webView_.get());
  // Desktop windows always play media inline; the inline preference matters on phones only.
  webkit_settings_set_media_playback_allows_inline(settings, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(
      settings, configuration().mediaTypesRequiringUserActionForPlayback != MediaTypesNone);
  applyMinimumFontSize();
  applyUserAgent();

  auto* content = webkit_web_view_get_user_content_manager(webView_.get());
  g_object_set_data(G_OBJECT(content), kHandlersOwnerKey, this);
  for (const auto& script : configuration().userScripts) {
    auto userScript = GRef<WebKitUserScript>::adopt(webkit_user_script_new(
        script.source.c_str(),
        script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        script.injectionTime == UserScriptInjectionTime::DocumentStart
            ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
            : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
        nullptr, nullptr));
    webkit_user_content_manager_add_script(content, userScript.get());
  }
  for (const auto& entry : configuration().scriptMessageHandlers) doAddScriptMessageName(entry.first);
  downloadNames_.install(content);
  watchNavigations(content);
}

// The host's world of every frame tells where the user acts and which links the main frame
// follows.
void LinuxWebView::watchNavigations(WebKitUserContentManager* content) {
  constexpr const char* kName = "tavolinNavigation";
  if (!webkit_user_content_manager_register_script_message_handler(content, kName, kHostWorldName))
    return;
  std::string source(kNavigationWatchJS);
  auto script = GRef<WebKitUserScript>::adopt(webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kHostWorldName, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
  connections_.push_back(connectSignal<void, JSCValue*>(
      content, "script-message-received::tavolinNavigation", [this](JSCValue* value) {
        if (!jsc_value_is_string(value)) return;
        GCharPtr text(jsc_value_to_string(value));
        if (text) notes_.take(text.get());
      }));
}

void LinuxWebView::connectSignals() {
  gpointer view = webView_.get();
  connections_.push_back(connectSignal<void, WebKitLoadEvent>(
      view, "load-changed", [this](WebKitLoadEvent event) { loadChanged(event); }));
  connections_.push_back(connectSignal<gboolean, WebKitLoadEvent, gchar*, GError*>(
      view, "load-failed",
      [this](WebKitLoadEvent event, gchar*, GError* error) { return loadFailed(event, error); }));
  connections_.push_back(connectSignal<gboolean, WebKitPolicyDecision*, WebKitPolicyDecisionType>(
      view, "decide-policy", [this](WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        return decidePolicy(decision, type);
      }));
  connections_.push_back(connectSignal<gboolean, WebKitScriptDialog*>(
      view, "script-dialog", [this](WebKitScriptDialog* dialog) { return scriptDialog(dialog); }));
  connections_.push_back(connectSignal<GtkWidget*, WebKitNavigationAction*>(
      view, "create", [this](WebKitNavigationAction* action) { return create(action); }));
  connections_.push_back(connectSignal<void>(view, "ready-to-show", [this] {
    gtk_widget_set_visible(widget(), TRUE);
    becomeFirstResponder();
  }));
  connections_.push_back(connectSignal<void>(view, "close", [this] {
    if (uiDelegate()) uiDelegate()->webViewDidClose(*this);
  }));
  connections_.push_back(connectSignal<void, WebKitWebProcessTerminationReason>(
      view, "web-process-terminated",
      [this](WebKitWebProcessTerminationReason reason) { webProcessDidEnd(reason); }));
  connections_.push_back(connectSignal<gboolean, WebKitUserMessage*>(
      view, "user-message-received", [this](WebKitUserMessage* message) { return userMessage(message); }));
}

// Loads.

NavigationId LinuxWebView::beginLoad() {
  // Stays set until the load commits or fails, so that decidePolicy() counts a redirect on the way
  // as a main-frame navigation too.
  hostLoadPending_ = true;
  pendingNavigation_ = nextNavigation_++;
  return pendingNavigation_;
}

NavigationId LinuxWebView::doLoadRequest(const URLRequest& request) {
  // Taken before the call into WebKit, since the load's events read what beginLoad() sets.
  NavigationId navigation = beginLoad();
  auto webRequest = GRef<WebKitURIRequest>::adopt(webkit_uri_request_new(request.url.c_str()));
  webkit_web_view_load_request(webView_.get(), webRequest.get());
  return navigation;
}

NavigationId LinuxWebView::doLoadFileURL(const std::string& url, const std::string&) {
  // File pages may read the files beside them; the web view grants no narrower access.
  NavigationId navigation = beginLoad();
  webkit_web_view_load_uri(webView_.get(), url.c_str());
  return navigation;
}

NavigationId LinuxWebView::doLoadHTMLString(const std::string& html,
                                          const std::optional<std::string>& baseURL) {
  NavigationId navigation = beginLoad();
  webkit_web_view_load_html(webView_.get(), html.c_str(), baseURL ? baseURL->c_str() : nullptr);
  return navigation;
}

NavigationId LinuxWebView::doReload() {
  NavigationId navigation = beginLoad();
  reloadWhenDescriptorsAllow();
  return navigation;
}

// WebKit aborts the process when it cannot make the connection to a new web process; without
// descriptors to spare, the reload waits for some.
void LinuxWebView::reloadWhenDescriptorsAllow() {
  if (descriptorsToSpare()) {
    retriedReload_.cancel();
    webkit_web_view_reload(webView_.get());
    return;
  }
  if (!retriedReload_.active())
    g_printerr("tavolin: too few file descriptors are free to start the page's web process; "
               "the page reloads once there are\n");
  retriedReload_ = GLibSource::timeout(kReloadRetry, [this] {
    reloadWhenDescriptorsAllow();
    return false;
  });
}

void LinuxWebView::webProcessDidEnd(WebKitWebProcessTerminationReason reason) {
  largeTexts_.processDidEnd();
  // The host ends it itself only as it goes.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (navigationDelegate()) navigationDelegate()->webContentProcessDidTerminate(*this);
}

void LinuxWebView::loadChanged(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      refusedMainFrameLoad_ = false;
      currentNavigation_ = pendingNavigation_ ? pendingNavigation_ : nextNavigation_++;
      pendingNavigation_ = 0;
      currentFailed_ = false;
      if (navigationDelegate())
        navigationDelegate()->didStartProvisionalNavigation(*this, currentNavigation_);
      break;
    case WEBKIT_LOAD_COMMITTED:
      foreignStarts_.clear();
      committed_ = true;
      hostLoadPending_ = false;
      documentDidStart();
      break;
    case WEBKIT_LOAD_FINISHED:
      // A failed load also ends with this event; its failure was told already.
      if (!currentFailed_ && navigationDelegate())
        navigationDelegate()->didFinishNavigation(*this, currentNavigation_);
      documentDidBecomeReady();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean LinuxWebView::loadFailed(WebKitLoadEvent event, GError* error) {
  currentFailed_ = true;
  hostLoadPending_ = false;
  // The answer is being saved as a download: the page stays as it was.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  // A load refused on its answer is no failure of the page's.
  if (std::exchange(refusedMainFrameLoad_, false)) return TRUE;
  WebError failure = webErrorOf(error);
  if (auto* delegate = navigationDelegate()) {
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED)
      delegate->didFailProvisionalNavigation(*this, currentNavigation_, failure);
    else
      delegate->didFailNavigation(*this, currentNavigation_, failure);
  }
  // The host shows its own error page, never the web view's.
  return TRUE;
}

gboolean LinuxWebView::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  auto* webAction = webkit_navigation_policy_decision_get_navigation_action(navigation);
  bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  auto action = navigationActionOf(webAction, !newWindow, std::nullopt);
  const std::string& url = action.request.url;
  bool gesture = webkit_navigation_action_is_user_gesture(webAction);
  // WebKitGTK says neither which frame a navigation is for nor which frame started it. One the
  // host started, or a link the main frame's document followed, is the main frame's; a new
  // window that the main frame asked for is judged as a link it follows. Any other (a frame
  // loading, a script navigating, a redirect) is taken as a frame's inside the page shown, so
  // that it never hands a URL to another application.
  bool mainFrame = newWindow ? isMainFrameWindowRequest(url, gesture)
                             : hostLoadPending_ || (action.navigationType == NavigationType::LinkActivated &&
                                                    notes().takeMainFrameLink(url));
  if (newWindow && mainFrame) action.navigationType = NavigationType::LinkActivated;
  if (!mainFrame) action.request.mainDocumentURL = currentURL();
  action.targetsMainFrame = !newWindow && mainFrame;
  // What a frame of another origin starts on the user's action in it may be the main frame's
  // navigation; its answer, which tells, refuses it then.
  if (!mainFrame && ((gesture && notes().userActedInForeignFrame()) ||
                     (action.request.isRedirect && !foreignStarts_.empty())))
    foreignStarts_.insert(url);
  auto held = GRef<WebKitPolicyDecision>::retain(decision);
  std::weak_ptr<LinuxWebView> weak = weak_from_this();
  bool refusedPort = action.targetsMainFrame && refusesPortOf(url);
  WebView::decidePolicy(action, [held, weak, refusedPort, target = url](bool allow) {
    auto view = weak.lock();
    if (allow && refusedPort && view) {
      webkit_policy_decision_ignore(held.get());
      view->failRefusedPort(target);
    } else if (allow) {
      webkit_policy_decision_use(held.get());
    } else {
      webkit_policy_decision_ignore(held.get());
    }
  });
  return TRUE;
}

// Told as the failure it is, so that the page does not go blank without a word.
void LinuxWebView::failRefusedPort(const std::string& url) {
  NavigationId navigation = pendingNavigation_ ? pendingNavigation_ : nextNavigation_++;
  pendingNavigation_ = 0;
  hostLoadPending_ = false;
  if (auto* delegate = navigationDelegate())
    delegate->didFailProvisionalNavigation(
        *this, navigation, WebError{WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                                    "Not allowed to use restricted network port: " + url});
}

// The scripts of a window that shares its opener's content tell the opener.
LinuxNavigationNotes& LinuxWebView::notes() {
  auto* content = G_OBJECT(webkit_web_view_get_user_content_manager(webView_.get()));
  auto* owner = static_cast<LinuxWebView*>(g_object_get_data(content, kHandlersOwnerKey));
  return owner ? owner->notes_ : notes_;
}

bool LinuxWebView::isMainFrameWindowRequest(const std::string& url, bool gesture) {
  return notes().mainFrameAskedForWindow(url) || (gesture && notes().userActedInMainFrame());
}

// The answer tells a main frame's load at last: one that a frame of another origin may have
// started is put to the navigation delegate again as what it is. An answer the view does not
// show becomes a download, which is judged by the frame it was for.
gboolean LinuxWebView::decideResponse(WebKitResponsePolicyDecision* decision) {
  auto* request = webkit_response_policy_decision_get_request(decision);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  lastResponseURL_ = uri ? uri : "";
  lastResponseInMainFrame_ = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  if (!lastResponseInMainFrame_ || !uri || !foreignStarts_.count(uri)) return FALSE;
  NavigationAction action{URLRequest{uri, 60, uri}, NavigationType::Other, true, false};
  auto held = GRef<WebKitPolicyDecision>::retain(WEBKIT_POLICY_DECISION(decision));
  std::weak_ptr<LinuxWebView> weak = weak_from_this();
  WebView::decidePolicy(action, [weak, held](bool allow) {
    if (allow) return webkit_policy_decision_use(held.get());
    if (auto view = weak.lock()) view->refusedMainFrameLoad_ = true;
    webkit_policy_decision_ignore(held.get());
  });
  return TRUE;
}

// Scripts and messages.

void LinuxWebView::doEvaluateJavaScript(std::string script, EvaluationCompletion completion) {
  if (int values = largeTexts_.takeSentCount()) {
    std::weak_ptr<LinuxWebView> weak = weak_from_this();
    completion = [weak, values, completion = std::move(completion)](
                     const nlohmann::json& value, const std::optional<WebError>& error) {
      if (auto view = weak.lock()) view->valuesTaken(values);
      if (completion) completion(value, error);
    };
  }
  // A script the web view sent for one document may reach the next one; it checks that its
  // own is still there, and otherwise ends quietly: a block's break leaves no error behind, and
  // the script's value stays that of its last statement.
  if (std::uint64_t document = largeTexts_.document()) {
    script.insert(0, "tavolinDocument:{if(globalThis." + std::string(kDocumentVariable) +
                         "!==" + std::to_string(document) + ")break tavolinDocument;\n");
    script.append("\n}");
  }
  auto* call = new Evaluation{std::move(completion)};
  // The web view copies the script before this returns; ours goes with the call.
  webkit_web_view_evaluate_javascript(webView_.get(), script.data(), gssize(script.size()),
                                      nullptr, nullptr, nullptr, &Evaluation::finished, call);
}

void LinuxWebView::doAddScriptMessageName(const std::string& name) {
  auto* content = webkit_web_view_get_user_content_manager(webView_.get());
  // When install() answers false, the name is neither recorded nor connected here, and
  // userMessage() goes by the recorded names.
  if (!LinuxFrameRelay::install(content, name)) return;
  relayedNames_.insert(name);
  // The signal's detail limits it to this one handler: the name "log" listens to
  // script-message-received::log.
  std::string signal = "script-message-received::" + name;
  connections_.push_back(connectSignal<void, JSCValue*>(
      content, signal.c_str(), [this, name](JSCValue* value) {
        if (auto message = LinuxFrameRelay::messageOf(name, value)) didReceiveScriptMessage(*message);
      }));
}

// Messages of the host's module in the web process.
gboolean LinuxWebView::userMessage(WebKitUserMessage* message) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kCommandMessage) == 0) {
    receiveCommand(message);
    return TRUE;
  }
  if (g_strcmp0(name, kDocumentMessage) == 0) {
    largeTexts_.documentDidStart(message);
    return TRUE;
  }
  if (g_strcmp0(name, kDocumentReadyMessage) != 0) return FALSE;
  largeTexts_.moduleDidAnswer();
  documentDidBecomeReady();
  return TRUE;
}

void LinuxWebView::receiveCommand(WebKitUserMessage* message) {
  auto* content = G_OBJECT(webkit_web_view_get_user_content_manager(webView_.get()));
  auto* owner = static_cast<LinuxWebView*>(g_object_get_data(content, kHandlersOwnerKey));
  auto relayed = LinuxLargeTextChannel::commandOf(message);
  if (owner && relayed && owner->relayedNames_.count(relayed->name))
    owner->didReceiveScriptMessage(*relayed);
  largeTexts_.didReceive(message);
}

void LinuxWebView::valuesTaken(int count) {
  largeTexts_.didTake(count);
  valuesDidDrain();
}

std::optional<std::string> LinuxWebView::deliverValue(std::string& json) {
  return largeTexts_.send(webView_.get(), json);
}

bool LinuxWebView::canDeliverValues(const PageScript& script) const {
  int count = 0;
  for (const auto& piece : script.pieces())
    count += piece.isValue && piece.text.size() >= kLargeMessageBytes;
  return largeTexts_.hasRoomFor(count);
}

// Page panels and windows.

gboolean LinuxWebView::scriptDialog(WebKitScriptDialog* dialog) {
  auto type = webkit_script_dialog_get_dialog_type(dialog);
  std::string message = webkit_script_dialog_get_message(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // Leaving the page is agreed to without asking the user, and needs no OpenDialog because the
    // answer is given at once.
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
  }
  // Shared, because std::function needs a copyable closure. The dialog closes when the panel's
  // completion runs, or when the last copy of it is destroyed unused.
  auto open = std::make_shared<OpenDialog>(dialog);
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      runAlertPanel(message, [open] { open->close(); });
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      runConfirmPanel(message, [open](bool confirmed) {
        // get() is null once the dialog has been closed, so a second answer does nothing.
        if (open->get()) webkit_script_dialog_confirm_set_confirmed(open->get(), confirmed);
        open->close();
      });
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      runTextInputPanel(message, webkit_script_dialog_prompt_get_default_text(dialog),
                        [open](std::optional<std::string> text) {
                          // Without text the page's prompt() answers null.
                          if (open->get() && text)
                            webkit_script_dialog_prompt_set_text(open->get(), text->c_str());
                          open->close();
                        });
      break;
    // A type without a panel is closed as the OpenDialog goes out of scope.
    default:
      break;
  }
  return TRUE;
}

GtkWidget* LinuxWebView::create(WebKitNavigationAction* action) {
  if (!uiDelegate()) return nullptr;
  auto navigation = navigationActionOf(action, false, std::nullopt);
  navigation.sourceIsMainFrame = isMainFrameWindowRequest(
      navigation.request.url, webkit_navigation_action_is_user_gesture(action));
  factory_.setOpener(this);
  auto created = uiDelegate()->createWebView(*this, configuration(), navigation, WindowFeatures{});
  factory_.setOpener(nullptr);
  auto* createdView = dynamic_cast<LinuxWebView*>(created.get());
  if (!createdView) return nullptr;
  // The web view takes a reference of its own to the window it asked for.
  return GTK_WIDGET(g_object_ref(createdView->webKitView()));
}

void LinuxWebView::startSchemeTask(WebKitURISchemeRequest* request) {
  TVL_ASSERT_MAIN_THREAD();
  const auto& handlers = configuration().schemeHandlers;
  auto it = handlers.find(webkit_uri_scheme_request_get_scheme(request));
  // A request without a handler still has to be finished, or the page would go on waiting for it.
  if (it == handlers.end() || !it->second) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "No handler"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The task may outlast both the view and the handler; weak references keep neither alive and let
  // a stop that comes too late go nowhere.
  std::weak_ptr<LinuxWebView> weak = weak_from_this();
  std::weak_ptr<SchemeHandler> handler = it->second;
  auto task = LinuxSchemeTask::make(request, [weak, handler](std::shared_ptr<SchemeTask> task) {
    auto view = weak.lock();
    auto receiver = handler.lock();
    if (view && receiver) receiver->stopURLSchemeTask(*view, std::move(task));
  });
  it->second->startURLSchemeTask(*this, task);
}

// Downloads.

// WebKit tells only the web view a download came from. An answer to a navigation that it asked
// about (an attachment, a type it does not show) comes from the frame that navigated: the main
// frame's is its document's; a sub-frame's is judged by the answer's own origin, since the
// document that navigated the frame is not known. A download of a link's `download` attribute
// comes without an answer to ask about, and WebKit honours the attribute only for URLs of the
// link's own origin (a blob: URL carries the origin that made it), so that origin is the
// starter's; a data: URL tells no origin.
ScriptFrame LinuxWebView::downloadStarter(const std::string& url) const {
  if (url == lastResponseURL_ && lastResponseInMainFrame_)
    return ScriptFrame{true, originOf(currentURL()), currentURL()};
  return ScriptFrame{false, originOf(url), url};
}

bool LinuxWebView::servesScheme(const std::string& url) const {
  GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  const auto& handlers = configuration().schemeHandlers;
  auto it = scheme ? handlers.find(asciiLowercase(scheme.get())) : handlers.end();
  return it != handlers.end() && it->second;
}

void LinuxWebView::runSchemeTask(std::shared_ptr<SchemeTask> task) {
  TVL_ASSERT_MAIN_THREAD();
  GCharPtr scheme(g_uri_parse_scheme(task->request().url.c_str()));
  if (!scheme || !servesScheme(task->request().url)) return;
  auto& handler = configuration().schemeHandlers.at(asciiLowercase(scheme.get()));
  handler->startURLSchemeTask(*this, std::move(task));
}

// State and settings.

std::string LinuxWebView::currentURL() const {
  const char* uri = webkit_web_view_get_uri(webView_.get());
  return uri ? uri : "";
}

std::optional<std::string> LinuxWebView::currentTitle() const {
  if (const char* text = webkit_web_view_get_title(webView_.get())) return std::string(text);
  // A loaded page without a title has an empty one; only a view without a page has none.
  if (committed_) return std::string();
  return std::nullopt;
}

void LinuxWebView::applyUserAgent() {
  // A custom agent replaces everything; without one, a default of X and an application name of App
  // give "X App". An empty custom string counts as none.
  std::string agent = customUserAgent().value_or("");
  if (agent.empty()) {
    agent = defaultUserAgent_;
    if (!configuration().applicationNameForUserAgent.empty())
      agent += " " + configuration().applicationNameForUserAgent;
  }
  webkit_settings_set_user_agent(webkit_web_view_get_settings(webView_.get()), agent.c_str());
}

void LinuxWebView::applyInspectable() {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(webView_.get()),
                                              isInspectable());
}

void LinuxWebView::applyBackForwardNavigationGestures() {
  webkit_settings_set_enable_back_forward_navigation_gestures(
      webkit_web_view_get_settings(webView_.get()), allowsBackForwardNavigationGestures());
}

void LinuxWebView::applyMinimumFontSize() {
  // Negative sizes are raised to 0, since converting them to an unsigned type would give a huge
  // one; 9.5 becomes 10.
  webkit_settings_set_minimum_font_size(webkit_web_view_get_settings(webView_.get()),
                                        guint32(std::lround(std::max(0.0, minimumFontSize()))));
}

// A long press is claimed and dropped before the web view sees it, and the menu it would open
// stays closed, so that no selection or link menu starts.
bool LinuxWebView::doSuppressLongPress(const LongPressSuppression& suppression) {
  // A further call keeps the first gesture with its delay, whatever it passes.
  if (longPress_) return true;
  auto* gesture = gtk_gesture_long_press_new();
  // GTK's default long-press time is about half a second; the factor scales it.
  gtk_gesture_long_press_set_delay_factor(GTK_GESTURE_LONG_PRESS(gesture),
                                          std::max(0.1, suppression.minimumPressDuration / 0.5));
  gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(gesture), FALSE);
  // The capture phase runs from the window down to the target, so this gesture sees a press before
  // controllers that act in the later phases.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(gesture), GTK_PHASE_CAPTURE);
  // gtk_widget_add_controller() below takes over the first reference; this one is for the
  // "pressed" handler.
  longPress_ = GRef<GtkGesture>::retain(gesture);
  connections_.push_back(connectSignal<void, gdouble, gdouble>(gesture, "pressed", [this](gdouble, gdouble) {
    // Claiming the sequence cancels it for the gestures further along its way.
    gtk_gesture_set_state(longPress_.get(), GTK_EVENT_SEQUENCE_CLAIMED);
  }));
  connections_.push_back(connectSignal<gboolean, WebKitContextMenu*, WebKitHitTestResult*>(
      webView_.get(), "context-menu", [](WebKitContextMenu*, WebKitHitTestResult*) { return TRUE; }));
  gtk_widget_add_controller(GTK_WIDGET(webView_.get()), GTK_EVENT_CONTROLLER(gesture));
  return true;
}

void LinuxWebView::setBackgroundColor(Color color) {
  TVL_ASSERT_MAIN_THREAD();
  LinuxView::setBackgroundColor(color);
  GdkRGBA rgba{float(color.red), float(color.green), float(color.blue), float(color.alpha)};
  // The web view covers the overlay and paints its own background, so the colour has to be set on
  // both.
  webkit_web_view_set_background_color(webView_.get(), &rgba);
}

}  // namespace tvl
