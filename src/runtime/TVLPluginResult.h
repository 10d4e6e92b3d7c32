#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>

#include "runtime/TVLBase64.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// Status codes; the numbers are part of the page protocol.
enum TVLResultStatus : unsigned {
  TVLResultStatus_NoResult = 0,
  TVLResultStatus_OK = 1,
  TVLResultStatus_ClassNotFound = 2,
  TVLResultStatus_IllegalAccess = 3,
  TVLResultStatus_InstantiationError = 4,
  TVLResultStatus_MalformedUrl = 5,
  TVLResultStatus_IOError = 6,
  TVLResultStatus_InvalidAction = 7,
  TVLResultStatus_JSONError = 8,
  TVLResultStatus_Error = 9,
};

// One answer of a plugin to a page callback.
class TVLPluginResult {
 public:
  static const std::array<std::string, 10>& statusMessages();

  TVLPluginResult() : TVLPluginResult(TVLResultStatus_NoResult, std::nullopt) {}
  TVLPluginResult(unsigned status, std::optional<json> message)
      : status_(status), message_(std::move(message)) {}

  static TVLPluginResult resultWithStatus(unsigned status);
  static TVLPluginResult resultWithStatusMessageAsString(unsigned status, std::string message);
  static TVLPluginResult resultWithStatusMessageAsArray(unsigned status, json list);
  static TVLPluginResult resultWithStatusMessageAsInt(unsigned status, std::int32_t message);
  static TVLPluginResult resultWithStatusMessageAsNSInteger(unsigned status, std::int64_t message);
  static TVLPluginResult resultWithStatusMessageAsNSUInteger(unsigned status,
                                                             std::uint64_t message);
  static TVLPluginResult resultWithStatusMessageAsDouble(unsigned status, double message);
  static TVLPluginResult resultWithStatusMessageAsBool(unsigned status, bool message);
  static TVLPluginResult resultWithStatusMessageAsDictionary(unsigned status, json dictionary);
  static TVLPluginResult resultWithStatusMessageAsArrayBuffer(unsigned status,
                                                              const TVLBytes& bytes);
  static TVLPluginResult resultWithStatusMessageAsMultipart(unsigned status, json parts);
  static TVLPluginResult resultWithStatusMessageToErrorObject(unsigned status, std::int32_t code);

  static void setVerbose(bool verbose);
  static bool isVerbose();

  unsigned status() const { return status_; }
  const std::optional<json>& message() const { return message_; }
  bool keepCallback() const { return keepCallback_; }
  void setKeepCallbackAsBool(bool keep) { keepCallback_ = keep; }
  // From a boolean value object: true, or a number other than 0.
  void setKeepCallback(const json& keep) {
    keepCallback_ = keep.is_boolean() ? keep.get<bool>() : keep.is_number() && keep != 0;
  }
  const std::any& associatedObject() const { return associatedObject_; }
  void setAssociatedObject(std::any object) { associatedObject_ = std::move(object); }

  // The message as the JSON text placed in the result script.
  std::string argumentsAsJSON() const&;
  // The same, taking over a preencoded message's text instead of copying it.
  std::string argumentsAsJSON() &&;

  // A preencoded message: the page receives `text` as the message JSON. Used where building
  // the value first would only cost time (large row sets).
  static TVLPluginResult resultWithStatusMessageAsJSONText(unsigned status, std::string text);
  // The preencoded message text, when the result has one; lets the result script be formed
  // without copying a large message first.
  const std::optional<std::string>& messageJSONText() const { return messageJSONText_; }

 private:
  unsigned status_;
  std::optional<json> message_;
  std::optional<std::string> messageJSONText_;
  bool keepCallback_ = false;
  std::any associatedObject_;
};

// {"TVLType": "ArrayBuffer", "data": base64}
json TVLBinaryMessageObject(const TVLBytes& bytes);

}  // namespace tvl
