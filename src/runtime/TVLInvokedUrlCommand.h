#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/TVLArgument.h"
#include "runtime/TVLJSON.h"

namespace tvl {

class TVLJSONDocument;

// The kinds an argument may be required to have.
enum class TVLArgumentKind { String, Number, List, Object, Bytes };

// One request of the page: which service, which action, which callback waits, and the arguments.
class TVLInvokedUrlCommand {
 public:
  // The command array the page posts: [callbackId or null, service, action, [arguments]].
  // The caller makes sure that the array has four elements and element 3 is an array.
  // Taken by value, so that a caller who is done with the array hands over its arguments.
  static TVLInvokedUrlCommand commandFromJson(json commandArray);
  // The command array that `document` holds, its arguments left as read; nothing when it holds
  // none.
  static std::optional<TVLInvokedUrlCommand> commandFromDocument(
      std::shared_ptr<const TVLJSONDocument> document);

  TVLInvokedUrlCommand(json arguments, std::optional<std::string> callbackId,
                       std::optional<std::string> className,
                       std::optional<std::string> methodName);

  const std::optional<std::string>& callbackId() const { return callbackId_; }
  const std::optional<std::string>& className() const { return className_; }
  const std::optional<std::string>& methodName() const { return methodName_; }
  // The whole list as the host's value, for a command from a document built at the first call.
  const json& arguments() const;
  // True for a command whose arguments stay as read.
  bool keepsArgumentsAsRead() const;

  // A view of the argument at `index`, or the default when there is none, it is null, or it is
  // not of the required kind. It lives as long as the command (or the default).
  TVLArgument argumentAtIndex(std::size_t index, TVLArgument defaultValue = {},
                              std::optional<TVLArgumentKind> kind = std::nullopt) const;

  // True for an array of at least four elements whose element 3 is an array.
  static bool isCommandArray(const json& value);

  // The callback id of a command the host will not read, so that it can still be answered:
  // element 0 when it is a string short enough to be a valid id (and, in a text, without
  // escapes). The text is read up to that element only.
  static std::optional<std::string> callbackIdOfText(std::string_view text);
  static std::optional<std::string> callbackIdOfArray(const json& commandArray);

 private:
  struct Arguments;

  TVLInvokedUrlCommand(std::shared_ptr<Arguments> arguments, std::optional<std::string> callbackId,
                       std::optional<std::string> className, std::optional<std::string> methodName);
  static void massageArguments(json& arguments);

  std::optional<std::string> callbackId_;
  std::optional<std::string> className_;
  std::optional<std::string> methodName_;
  // Shared by copies: a command handed to background work is copied, and its arguments (a
  // batch of thousands of statements) never change after construction.
  std::shared_ptr<Arguments> arguments_;
};

}  // namespace tvl
