/*
 * Matches links that open the application against the configured hosts and delivers them to the
 * page. A link arrives through handleOpenURL or handleUserActivity, goes through storeEventForLink
 * and findHostByURL, and ends in the single slot storedEvent_. tryToConsumeEvent joins that slot
 * with subscribers_, and runs after a link is stored and after a subscription is added, so the two
 * may come in either order. The host list must have been read by localInit before a link can
 * match.
 */
#include "plugins/links/TULPlugin.h"

#include <cctype>
#include <functional>

#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "plugins/links/TULConfigJsonParser.h"
#include "plugins/links/TULConfigXmlParser.h"
#include "plugins/links/TULEventName.h"
#include "plugins/links/TULPluginResult.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLRegex.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TULPlugin)

namespace {

// The host pattern as an expression over the whole host: "*" is any run, "?" one character,
// every other character stands for itself.
std::string wildcardExpression(const std::string& pattern) {
  // "a?b-*" becomes "a.b\-.*". Letters and digits stay bare because a backslash would give some of
  // them a special meaning, and bytes from 0x80 up because they are parts of UTF-8 characters.
  std::string expression;
  for (unsigned char c : pattern) {
    if (c == '*') {
      expression += ".*";
    } else if (c == '?') {
      expression += '.';
    } else if (c < 0x80 && !std::isalnum(c)) {
      expression += '\\';
      expression += static_cast<char>(c);
    } else {
      expression += static_cast<char>(c);
    }
  }
  return expression;
}

bool hostMatches(const std::string& pattern, const std::string& host) {
  auto expression = TVLRegex::compile(wildcardExpression(pattern), {.caseInsensitive = true});
  return expression && expression->matches(host);
}

// Hooks run from notifications and the app delegate, where nothing may be thrown; a failure
// answers false.
bool guarded(const char* what, const std::function<bool()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    TVLLog("TULPlugin {} failed: {}", what, e.what());
  }
  return false;
}

}  // namespace

TULPlugin::TULPlugin() {
  defineActions<TULPlugin>({
      {"jsSubscribeForEvent:", &TULPlugin::jsSubscribeForEvent},
      {"jsUnsubscribeFromEvent:", &TULPlugin::jsUnsubscribeFromEvent},
  });
}

void TULPlugin::jsSubscribeForEvent(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
  auto name = eventName(command);
  // Without a callback no event could reach the page; the subscription would only swallow it.
  if (!name || name->empty() || !command.callbackId()) return;
  // A second subscription to the same event replaces the first one's callback.
  subscribers_[*name] = *command.callbackId();
  tryToConsumeEvent();
}

void TULPlugin::jsUnsubscribeFromEvent(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
  auto name = eventName(command);
  if (!name || name->empty()) return;
  // A link already stored stays, and goes to a later subscriber.
  subscribers_.erase(*name);
}

void TULPlugin::pluginInitialize() {
  guarded("pluginInitialize", [this] {
    localInit();
    return true;
  });
}

void TULPlugin::localInit() {
  // A list already read, even an empty one, ends the call here, so repeated calls leave the
  // subscribers alone.
  if (supportedHosts_) return;
  subscribers_.clear();
  supportedHosts_ = getSupportedHostsFromPreferences();
}

std::optional<std::vector<TULHost>> TULPlugin::getSupportedHostsFromPreferences() const {
  const Bundle* bundle = platform().bundle.get();
  if (bundle) {
    if (auto json = bundle->pathForResource("ul", "json", "www")) {
      return TULConfigJsonParser::parseConfig(*json);
    }
  }
  return TULConfigXmlParser::parse(bundle);
}

void TULPlugin::handleOpenURL(const Notification& notification) {
  TVL_ASSERT_MAIN_THREAD();
  guarded("handleOpenURL", [&] {
    return notification.value.is_string() &&
           storeEventForLink(notification.value.get<std::string>());
  });
}

bool TULPlugin::handleUserActivity(const UserActivity& activity) {
  TVL_ASSERT_MAIN_THREAD();
  return guarded("handleUserActivity", [&] {
    // Retries the read if no list is held yet; without one findHostByURL matches nothing.
    localInit();
    return activity.webpageURL && storeEventForLink(*activity.webpageURL);
  });
}

bool TULPlugin::storeEventForLink(const std::string& text) {
  auto url = URL::parse(text);
  if (!url) return false;
  auto host = findHostByURL(*url);
  if (!host) return false;
  storeEventWithHost(*host, *url);
  return true;
}

std::optional<TULHost> TULPlugin::findHostByURL(const URL& url) const {
  if (!supportedHosts_) return std::nullopt;
  std::string linkHost = url.host();
  // Patterns are compared with the decoded host; one that cannot be decoded is compared as
  // written.
  linkHost = percentDecode(linkHost).value_or(linkHost);
  if (linkHost.empty()) return std::nullopt;
  for (const auto& host : *supportedHosts_) {
    if (host.name() && hostMatches(*host.name(), linkHost)) return host;
  }
  return std::nullopt;
}

void TULPlugin::storeEventWithHost(const TULHost& host, const URL& originalURL) {
  // Overwrites a link not yet delivered: only the newest waits.
  storedEvent_ = resultWithHost(host, originalURL);
  tryToConsumeEvent();
}

void TULPlugin::tryToConsumeEvent() {
  if (subscribers_.empty() || !storedEvent_) return;
  auto name = eventName(*storedEvent_);
  auto subscriber = name ? subscribers_.find(*name) : subscribers_.end();
  // The event stays stored until its own name is subscribed; subscribers of other names leave it.
  if (subscriber == subscribers_.end()) return;
  // Taken out before sending, so that a delivery reached again from inside the send finds
  // nothing left to deliver.
  std::string callbackId = subscriber->second;
  auto event = std::move(*storedEvent_);
  storedEvent_.reset();
  sendPluginResult(event, callbackId);
}

void TULPlugin::onAppTerminate() {
  // With the hosts reset, a later localInit reads the configuration afresh.
  supportedHosts_.reset();
  subscribers_.clear();
  storedEvent_.reset();
  TVLPlugin::onAppTerminate();
}

}  // namespace tvl
