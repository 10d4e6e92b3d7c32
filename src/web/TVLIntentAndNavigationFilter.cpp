#include "web/TVLIntentAndNavigationFilter.h"

#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/WebView.h"
#include "platform/SystemOpener.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLIntentAndNavigationFilter)

namespace {

std::string allowElementFor(const char* element, const std::string& url) {
  return fmt::format("<{} href=\"{}\" />", element,
                     TVLIntentAndNavigationFilter::allowListEntryFor(url));
}

// A refused page is a blank or stale window; the line says what would let it through.
void logWhatWouldAllow(const URLRequest& request, NavigationType navigationType) {
  bool mainFrame = request.mainDocumentURL.empty() || request.mainDocumentURL == request.url;
  if (!mainFrame) return;
  // An entry for blob: URLs would let in those of every page.
  if (request.url.starts_with("blob:")) {
    TVLLog("To load a blob: URL, one of the app's own documents must have made it");
    return;
  }
  TVLLog("To load it in the app, add to config.xml: {}",
         allowElementFor("allow-navigation", request.url));
  if (navigationType == NavigationType::LinkActivated)
    TVLLog("To open it in another application instead: {}",
           allowElementFor("allow-intent", request.url));
}

}  // namespace

void TVLIntentAndNavigationFilter::pluginInitialize() {
  if (!viewController()) return;
  // The lists are built from whatever the parse reached, also when the document is malformed
  // or missing, so that the site's own URLs stay navigable.
  parserDidStartDocument();
  viewController()->parseSettingsWithParser(*this);
  // The delegate interface has no document events, so the start and end steps are called by hand
  // around the parse. Without this one both lists stay absent and every URL is refused.
  parserDidEndDocument();
}

// The app's own documents: its scheme, or in file-scheme mode the site folder's files. No other
// file may become a page: it would be a document of the app's.
void TVLIntentAndNavigationFilter::parserDidStartDocument() {
  allowNavigations_.clear();
  if (viewController() && viewController()->appScheme()) {
    allowNavigations_.push_back(*viewController()->appScheme() + "://");
  } else if (auto site = siteFolder()) {
    // As written, not encoded: an entry's path is matched with the URL's decoded path.
    allowNavigations_.push_back("file://" + site->string() + "/*");
  }
  ownDocumentsList_.emplace(allowNavigations_);
  allowIntents_.clear();
}

std::optional<std::filesystem::path> TVLIntentAndNavigationFilter::siteFolder() const {
  if (!viewController() || !platform().bundle) return std::nullopt;
  return (platform().bundle->bundlePath() / viewController()->wwwFolderName()).lexically_normal();
}

// An empty frame, a srcdoc frame or one of data or blob that a document of the app makes: its
// origin, not this decision, says what it may reach.
bool TVLIntentAndNavigationFilter::isFrameOfOwnDocument(const URLRequest& request) const {
  if (request.mainDocumentURL.empty() || request.mainDocumentURL == request.url) return false;
  bool local = request.url == "about:blank" || request.url == "about:srcdoc" ||
               request.url.starts_with("data:") || request.url.starts_with("blob:");
  auto page = URL::parse(request.mainDocumentURL);
  return local && page && ownDocumentsList_ && ownDocumentsList_->URLIsAllowed(*page, false);
}

void TVLIntentAndNavigationFilter::didStartElement(const std::string& name,
                                                   const TVLXMLAttributes& attributes) {
  auto href = TVLXMLAttribute(attributes, "href");
  // Every element of the settings document arrives here, and most concern other settings or carry
  // no href.
  if (!href) return;
  if (name == "allow-navigation") allowNavigations_.push_back(*href);
  if (name == "allow-intent") allowIntents_.push_back(*href);
}

void TVLIntentAndNavigationFilter::parserDidEndDocument() {
  // The lists are built from the text as it stands now; entries collected later need another call,
  // which replaces both lists.
  allowIntentsList_.emplace(allowIntents_);
  allowNavigationsList_.emplace(allowNavigations_);
}

std::string TVLIntentAndNavigationFilter::allowListEntryFor(const std::string& url) {
  auto parsed = URL::parse(url);
  if (!parsed || parsed->host().empty()) return (parsed ? parsed->scheme() : std::string()) + ":*";
  // An entry without a port covers every port of the host, so the usual one is written too.
  auto port = parsed->port();
  std::string host = parsed->host();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return fmt::format("{}://{}{}/*", parsed->scheme(), host, port ? ":" + std::to_string(*port) : "");
}

TVLIntentAndNavigationFilterValue TVLIntentAndNavigationFilter::filterUrl(const URL& url) const {
  // An absent list is passed as null, which the static overload treats as matching nothing.
  return filterUrl(url, allowIntentsList_ ? &*allowIntentsList_ : nullptr,
                   allowNavigationsList_ ? &*allowNavigationsList_ : nullptr);
}

TVLIntentAndNavigationFilterValue TVLIntentAndNavigationFilter::filterUrl(
    const URL& url, const TVLAllowList* allowIntentsList,
    const TVLAllowList* navigationsAllowList) {
  // Missing one list is normal, so neither lookup logs; the refusal is reported once the final
  // value is known.
  bool intent = allowIntentsList && allowIntentsList->URLIsAllowed(url, false);
  bool navigation = navigationsAllowList && navigationsAllowList->URLIsAllowed(url, false);
  // Navigation wins when both lists match, so such a URL stays in the web view.
  if (navigation) return TVLIntentAndNavigationFilterValueNavigationAllowed;
  if (intent) return TVLIntentAndNavigationFilterValueIntentAllowed;
  return TVLIntentAndNavigationFilterValueNoneAllowed;
}

// Only a link the main frame follows is handed over: a frame that loads, a script that navigates
// and the target of a redirect are loads, which open nothing.
bool TVLIntentAndNavigationFilter::shouldOpenURLRequest(const URLRequest& request,
                                                        NavigationType navigationType) {
  return navigationType == NavigationType::LinkActivated &&
         request.mainDocumentURL == request.url && !request.isRedirect;
}

bool TVLIntentAndNavigationFilter::shouldOverrideLoadWithRequest(
    const URLRequest& request, NavigationType navigationType,
    TVLIntentAndNavigationFilterValue filterValue,
    const std::function<void(const std::string&)>& open) {
  TVL_ASSERT_MAIN_THREAD();
  switch (filterValue) {
    case TVLIntentAndNavigationFilterValueNavigationAllowed:
      return true;
    case TVLIntentAndNavigationFilterValueIntentAllowed:
      // The web view does not load the URL even when it is not handed over either.
      if (shouldOpenURLRequest(request, navigationType)) open(request.url);
      return false;
    case TVLIntentAndNavigationFilterValueNoneAllowed:
      TVLLog("ERROR Internal navigation rejected - <allow-navigation> not set for url='{}'",
             request.url);
      if (navigationType == NavigationType::LinkActivated)
        TVLLog("ERROR External navigation rejected - <allow-intent> not set for url='{}'",
               request.url);
      logWhatWouldAllow(request, navigationType);
      return false;
  }
  // Reached only for a number outside the three enumerators.
  return false;
}

std::optional<bool> TVLIntentAndNavigationFilter::shouldOverrideLoadWithRequest(
    const URLRequest& request, NavigationType navigationType) {
  TVL_ASSERT_MAIN_THREAD();
  if (isFrameOfOwnDocument(request)) return true;
  auto url = URL::parse(request.url);
  auto value = url ? filterUrl(*url) : TVLIntentAndNavigationFilterValueNoneAllowed;
  auto opener = platform().systemOpener;
  return shouldOverrideLoadWithRequest(request, navigationType, value,
                                       [opener](const std::string& target) {
                                         if (opener) opener->openURL(target);
                                       });
}

}  // namespace tvl
