#pragma once

#include <optional>
#include <string>

#include "platform/URL.h"
#include "plugins/links/TULHost.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLPluginResult.h"

namespace tvl {

// Link events: results that hand the page an event name and the parts of the link.

// Status OK, keep-callback set, the message of `prepareMessageForHost`.
TVLPluginResult resultWithHost(const TULHost& host, const URL& originalURL);
// {"event": event name, "data": the link's parts}.
json prepareMessageForHost(const TULHost& host, const URL& originalURL);
// The event of the first path rule that matches a leading part of the lower-cased path, else
// the host's event.
std::string getEventNameBasedOnHost(const TULHost& host, const URL& originalURLComponents);
// "url", "host", "path", "scheme", "hash" and "params" (query name to value; the last of
// repeated names stands, "" for an item without value), percent-decoded.
json getDataDictionaryForURLComponents(const URL& components);

// The event name a subscription names: argument 0 when it is a string.
std::optional<std::string> eventName(const TVLInvokedUrlCommand& command);
// The message's "event" when the message is a dictionary with a string there.
std::optional<std::string> eventName(const TVLPluginResult& result);
// True when both names are non-empty and equal.
bool isResultForEvent(const TVLPluginResult& result, const std::string& event);

}  // namespace tvl
