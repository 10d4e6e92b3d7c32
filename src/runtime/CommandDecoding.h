#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageText.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// A command the host will not run, and why; answered when its callback id could be read.
struct TVLCommandRefusal {
  std::optional<std::string> callbackId;
  std::string why;
};

// The command of one bridge message; nothing when it was refused (`refusals` says why) or
// dropped (a log line says why). A large text keeps its arguments as read, in place when the
// text's padding lets the reader do so.
std::optional<TVLInvokedUrlCommand> decodeCommand(const MessageText& text,
                                                  std::vector<TVLCommandRefusal>& refusals);

// The command arrays of a batch the page hands over, in order, each still to be checked as it
// runs; nothing when the text is no list of them. Commands nested too deeply, or all of them
// when the text is too large, go to `refusals`.
std::optional<std::deque<json>> decodeCommandBatch(const std::string& text,
                                                   std::vector<TVLCommandRefusal>& refusals);

}  // namespace tvl
