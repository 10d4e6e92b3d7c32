/*
 * Builds a command from the page's array along one of two paths and gives both the same accessors.
 * A parsed array has its buffer arguments decoded at construction; a document's arguments stay
 * views, and arguments() builds the full value from them on first use. Whether the shared
 * Arguments holds a document decides which path an accessor takes. Separate helpers pull just the
 * callback id out of input that does not become a command.
 */
#include "runtime/TVLInvokedUrlCommand.h"

#include <mutex>
#include <vector>

#include "platform/JSONNesting.h"
#include "runtime/TVLBase64.h"
#include "runtime/TVLJSONDocument.h"

namespace tvl {

struct TVLInvokedUrlCommand::Arguments {
  json value;
  // For arguments as read: the document that holds them, and `value` built once, by whichever
  // thread asks first.
  std::shared_ptr<const TVLJSONDocument> document;
  // Views into `document`, which must therefore be held for as long as they are.
  std::vector<TVLArgument> asRead;
  // Can be neither copied nor moved; copies of a command share this struct by pointer, and with it
  // a single build.
  std::once_flag built;
};

namespace {

std::optional<std::string> optionalString(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

std::optional<std::string> optionalString(const TVLArgument& value) {
  auto text = value.string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

bool isOfKind(const TVLArgument& value, TVLArgumentKind kind) {
  switch (kind) {
    case TVLArgumentKind::String: return value.isString();
    // A boolean passes as a number, in line with tvl_intValue, which reads it as 0 or 1.
    case TVLArgumentKind::Number: return value.isNumber() || value.isBool();
    case TVLArgumentKind::List: return value.isList();
    case TVLArgumentKind::Object: return value.isObject();
    case TVLArgumentKind::Bytes: return value.isBytes();
  }
  return false;
}

// Valid callback ids are at most this long.
constexpr std::size_t kLongestCallbackId = 100;

}  // namespace

std::optional<std::string> TVLInvokedUrlCommand::callbackIdOfText(std::string_view text) {
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && isJSONSpace(text[i])) ++i;
  };
  skipSpace();
  // The end is tested before the character is read and stepped over, so a text that stops early
  // gives nothing.
  if (i == text.size() || text[i++] != '[') return std::nullopt;
  skipSpace();
  if (i == text.size() || text[i++] != '"') return std::nullopt;
  // One byte more than the limit, to leave room for the closing quote: an id of 100 bytes has its
  // quote at index 100, inside the window, while a longer one shows no quote and is refused.
  auto head = text.substr(i, kLongestCallbackId + 1);
  auto length = head.find_first_of("\"\\");
  if (length == std::string_view::npos || head[length] != '"') return std::nullopt;
  std::string callbackId(head.substr(0, length));
  i += length + 1;
  skipSpace();
  // The comma shows that the string is a complete first element with more to follow; `["a"]` gives
  // nothing.
  if (i == text.size() || text[i] != ',') return std::nullopt;
  return callbackId;
}

std::optional<std::string> TVLInvokedUrlCommand::callbackIdOfArray(const json& commandArray) {
  if (!commandArray.is_array() || commandArray.empty() || !commandArray[0].is_string())
    return std::nullopt;
  const auto& callbackId = commandArray[0].get_ref<const std::string&>();
  if (callbackId.size() > kLongestCallbackId) return std::nullopt;
  return callbackId;
}

bool TVLInvokedUrlCommand::isCommandArray(const json& value) {
  return value.is_array() && value.size() >= 4 && value[3].is_array();
}

TVLInvokedUrlCommand TVLInvokedUrlCommand::commandFromJson(json commandArray) {
  if (!commandArray.is_array()) commandArray = json::array();
  auto text = [&](std::size_t i) {
    // The bound matters: indexing a non-const json array past its end would grow it with nulls.
    return i < commandArray.size() ? optionalString(commandArray[i]) : std::nullopt;
  };
  json arguments = json::array();
  // Moves element 3 alone, so elements 0 to 2 can still be read below.
  if (commandArray.size() > 3 && commandArray[3].is_array()) arguments = std::move(commandArray[3]);
  return TVLInvokedUrlCommand(std::move(arguments), text(0), text(1), text(2));
}

std::optional<TVLInvokedUrlCommand> TVLInvokedUrlCommand::commandFromDocument(
    std::shared_ptr<const TVLJSONDocument> document) {
  if (!document) return std::nullopt;
  TVLArgument command = document->rootView();
  if (!command.isList() || command.size() < 4 || !command.at(3).isList()) return std::nullopt;
  auto arguments = std::make_shared<Arguments>();
  for (TVLArgument argument : command.at(3)) {
    // Set on direct arguments only, the same level at which massageArguments() looks for buffers.
    argument.topLevel_ = true;  // where an ArrayBuffer argument is one
    arguments->asRead.push_back(argument);
  }
  auto callbackId = optionalString(command.at(0)), className = optionalString(command.at(1)),
       methodName = optionalString(command.at(2));
  // Moving the pointer leaves the document where it is, so the views stay valid; from here on the
  // accessors take the document path.
  arguments->document = std::move(document);
  return TVLInvokedUrlCommand(std::move(arguments), std::move(callbackId), std::move(className),
                              std::move(methodName));
}

TVLInvokedUrlCommand::TVLInvokedUrlCommand(json arguments, std::optional<std::string> callbackId,
                                           std::optional<std::string> className,
                                           std::optional<std::string> methodName)
    : TVLInvokedUrlCommand(std::make_shared<Arguments>(), std::move(callbackId),
                           std::move(className), std::move(methodName)) {
  // Done before any copy of the command can exist, so readers on this path need no lock.
  massageArguments(arguments);
  arguments_->value = std::move(arguments);
}

TVLInvokedUrlCommand::TVLInvokedUrlCommand(std::shared_ptr<Arguments> arguments,
                                           std::optional<std::string> callbackId,
                                           std::optional<std::string> className,
                                           std::optional<std::string> methodName)
    : callbackId_(std::move(callbackId)),
      className_(std::move(className)),
      methodName_(std::move(methodName)),
      arguments_(std::move(arguments)) {}

const json& TVLInvokedUrlCommand::arguments() const {
  Arguments& held = *arguments_;
  if (held.document) {
    // Threads that arrive during the build wait for it. If it throws, the flag stays unset and the
    // next call starts again from an empty list.
    std::call_once(held.built, [&held] {
      held.value = json::array();
      for (const TVLArgument& argument : held.asRead) held.value.push_back(argument.value());
      massageArguments(held.value);
    });
  }
  return held.value;
}

bool TVLInvokedUrlCommand::keepsArgumentsAsRead() const { return arguments_->document != nullptr; }

void TVLInvokedUrlCommand::massageArguments(json& arguments) {
  // Buffers nested inside a list or object are left alone. As an example,
  // `{"TVLType":"ArrayBuffer","data":"AAE="}` becomes the two bytes 0 and 1.
  for (auto& argument : arguments) {
    if (!argument.is_object()) continue;
    auto type = argument.find("TVLType");
    auto data = argument.find("data");
    if (type == argument.end() || *type != "ArrayBuffer" || data == argument.end()) continue;
    // Data that is not valid base64 leaves the argument as the page sent it.
    if (!data->is_string()) continue;
    // The assignment destroys the object that `type` and `data` point into, so neither may be used
    // after it.
    if (auto bytes = base64DecodeStrict(data->get<std::string>()))
      argument = json::binary(std::move(*bytes));
  }
}

TVLArgument TVLInvokedUrlCommand::argumentAtIndex(std::size_t index, TVLArgument defaultValue,
                                                  std::optional<TVLArgumentKind> kind) const {
  // Reads the views directly and never triggers the build in arguments(). For the arguments `[5,
  // null]`, index 0 gives a view of 5, or the default if String is required; indexes 1 and 2 give
  // the default.
  const Arguments& held = *arguments_;
  TVLArgument argument;
  if (!held.document) {
    if (index < held.value.size()) argument = TVLArgument::of(held.value[index]);
  } else if (index < held.asRead.size()) {
    argument = held.asRead[index];
  }
  if (argument.isNull() || (kind && !isOfKind(argument, *kind))) return defaultValue;
  return argument;
}

}  // namespace tvl
