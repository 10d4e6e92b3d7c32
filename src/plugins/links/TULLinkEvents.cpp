/*
 * Turns an opened link and its matched host into the result sent to the page, and reads event
 * names back out of such results. resultWithHost wraps the message of prepareMessageForHost, which
 * pairs the event chosen by the path rules with the link's parts. The functions hold no state, so
 * they may be called in any order.
 */
#include "plugins/links/TULLinkEvents.h"

#include "plugins/links/TULLowercase.h"
#include "runtime/TVLRegex.h"

namespace tvl {

namespace {

// Text that cannot be percent-decoded is handed on as it was written.
std::string decoded(const std::string& text) {
  return percentDecode(text).value_or(text);
}

// Anchored at the start only: a rule claims every path that begins with a match.
bool claimsPath(const TULPath& rule, const std::string& lowercasePath) {
  // The rule "/news" claims "/newsletter" and "/news/1" too; a rule that does not compile claims
  // nothing.
  auto pattern = TVLRegex::compile(rule.url());
  return pattern && pattern->lookingAt(lowercasePath);
}

}  // namespace

TVLPluginResult resultWithHost(const TULHost& host, const URL& originalURL) {
  auto result = TVLPluginResult::resultWithStatusMessageAsDictionary(
      TVLResultStatus_OK, prepareMessageForHost(host, originalURL));
  // The subscriber's callback has to outlive this event, since later links are delivered to it
  // too.
  result.setKeepCallbackAsBool(true);
  return result;
}

json prepareMessageForHost(const TULHost& host, const URL& originalURL) {
  return {{"event", getEventNameBasedOnHost(host, originalURL)},
          {"data", getDataDictionaryForURLComponents(originalURL)}};
}

std::string getEventNameBasedOnHost(const TULHost& host, const URL& originalURLComponents) {
  std::string path = TULLowercase(originalURLComponents.writtenPath());
  if (path.empty()) return host.event();
  // Order decides: with "/a.*" before "/a/b", the path "/a/b" gets the first rule's event.
  for (const auto& rule : host.paths()) {
    if (claimsPath(rule, path)) return rule.event();
  }
  return host.event();
}

json getDataDictionaryForURLComponents(const URL& components) {
  json params = json::object();
  for (const auto& item : components.queryItems()) params[item.name] = item.value.value_or("");
  return {{"url", components.absoluteString()},
          {"host", decoded(components.host())},
          {"path", components.writtenPath()},
          {"scheme", components.scheme()},
          {"hash", decoded(components.fragment().value_or(""))},
          {"params", std::move(params)}};
}

std::optional<std::string> eventName(const TVLPluginResult& result) {
  const auto& message = result.message();
  if (!message || !message->is_object()) return std::nullopt;
  auto it = message->find("event");
  if (it == message->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool isResultForEvent(const TVLPluginResult& result, const std::string& event) {
  auto own = eventName(result);
  return own && !own->empty() && !event.empty() && *own == event;
}

std::optional<std::string> eventName(const TVLInvokedUrlCommand& command) {
  auto name = command.argumentAtIndex(0).string();
  if (!name) return std::nullopt;
  return std::string(*name);
}

}  // namespace tvl
