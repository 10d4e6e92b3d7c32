#include "runtime/CommandDecoding.h"

#include <simdjson.h>

#include "platform/JSONNesting.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLJSONDocument.h"
#include "runtime/TVLJSONReader.h"
#include "runtime/TVLLog.h"

namespace tvl {

// A memory file's sender pads the text for the reader to parse it where it lies.
static_assert(kMessageTextPadding >= simdjson::SIMDJSON_PADDING);

namespace {

void refuseTooDeep(std::string_view text, std::vector<TVLCommandRefusal>& refusals) {
  refusals.push_back({TVLInvokedUrlCommand::callbackIdOfText(text), TVLCommandQueue::nestedTooDeeply()});
}

void dropNotACommand() { TVLLog("ERROR: Dropped a bridge message that is not a command array."); }

// A large command's arguments stay as read: a service that walks them itself (a batch of
// 10,000 statements) then does not wait for their value to be built first. Nothing when the
// fast reader refuses the text, which then goes the common way.
std::optional<std::optional<TVLInvokedUrlCommand>> commandAsRead(const MessageText& text) {
  auto document = TVLJSONDocument::read(text.view(), text.padding(), kJSONNestingLimit);
  if (!document) return std::nullopt;
  auto command = TVLInvokedUrlCommand::commandFromDocument(std::move(document));
  if (!command) dropNotACommand();
  return command;
}

void dropMalformed(std::string_view text) { TVLLog("ERROR: Dropped a malformed command: {}", text); }

// A batch that nests too deeply is read command by command, so that only the deep ones are
// refused.
std::deque<json> eachCommand(const std::string& text, std::vector<TVLCommandRefusal>& refusals) {
  std::deque<json> commands;
  auto elements = jsonArrayElementTexts(text);
  if (!elements) {
    refusals.push_back({std::nullopt, TVLCommandQueue::nestedTooDeeply()});
    return commands;
  }
  for (auto element : *elements) {
    auto failure = TVLJSONReader::Failure::Malformed;
    if (auto command = TVLJSONReader::read(element, kJSONNestingLimit, &failure)) {
      commands.push_back(std::move(*command));
    } else if (failure == TVLJSONReader::Failure::TooDeep) {
      refuseTooDeep(element, refusals);
    } else {
      dropMalformed(element);
    }
  }
  return commands;
}

void refuseEach(const std::string& text, const std::string& why,
                std::vector<TVLCommandRefusal>& refusals) {
  auto elements = jsonArrayElementTexts(text);
  if (!elements || elements->empty()) {
    refusals.push_back({std::nullopt, why});
    return;
  }
  for (auto element : *elements) refusals.push_back({TVLInvokedUrlCommand::callbackIdOfText(element), why});
}

}  // namespace

std::optional<TVLInvokedUrlCommand> decodeCommand(const MessageText& message,
                                                  std::vector<TVLCommandRefusal>& refusals) {
  std::string_view text = message.view();
  if (text.size() > TVLCommandQueue::kMaxMessageBytes) {
    refusals.push_back({TVLInvokedUrlCommand::callbackIdOfText(text), TVLCommandQueue::tooLarge(text.size())});
    return std::nullopt;
  }
  if (text.size() >= kLargeMessageBytes) {
    if (auto command = commandAsRead(message)) return std::move(*command);
  }
  auto failure = TVLJSONReader::Failure::Malformed;
  auto command = TVLJSONReader::read(text, kJSONNestingLimit, &failure);
  if (!command && failure == TVLJSONReader::Failure::TooDeep) {
    refuseTooDeep(text, refusals);
    return std::nullopt;
  }
  if (!command || !TVLInvokedUrlCommand::isCommandArray(*command)) {
    dropNotACommand();
    return std::nullopt;
  }
  return TVLInvokedUrlCommand::commandFromJson(std::move(*command));
}

std::optional<std::deque<json>> decodeCommandBatch(const std::string& text,
                                                   std::vector<TVLCommandRefusal>& refusals) {
  if (text.size() > TVLCommandQueue::kMaxMessageBytes) {
    refuseEach(text, TVLCommandQueue::tooLarge(text.size()), refusals);
    return std::nullopt;
  }
  // A batch is a list of commands, one level deeper than each of them.
  bool tooDeep = false;
  auto parsed = tvl_JSONObject(text, kJSONNestingLimit + 1, &tooDeep);
  if (tooDeep) return eachCommand(text, refusals);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::deque<json> commands;
  for (auto& command : *parsed) commands.push_back(std::move(command));
  return commands;
}

}  // namespace tvl
