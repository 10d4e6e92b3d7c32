/*
 * Builds the answers plugins send to the page and turns them into JSON text. A result carries its
 * message either as a JSON value or as text encoded beforehand, and the factories differ only in
 * how they fill one of the two. argumentsAsJSON then picks the text if there is one, encodes the
 * value otherwise, and falls back to "null". The verbose flag is shared by the whole process and
 * independent of any result.
 */
#include "runtime/TVLPluginResult.h"

#include <atomic>

namespace tvl {

namespace {

std::atomic<bool> verbose{false};

}  // namespace

// Indexed by status code, so the order must follow TVLResultStatus: 9 gives "Error". Results
// accept any unsigned status, so check that it is below 10 before indexing.
const std::array<std::string, 10>& TVLPluginResult::statusMessages() {
  static const std::array<std::string, 10> messages = {
      "No result",           "OK",           "Class not found", "Illegal access",
      "Instantiation error", "Malformed url", "IO error",        "Invalid action",
      "JSON error",          "Error"};
  return messages;
}

// JSON has no type for raw bytes, so they travel as base64 text under a type tag.
json TVLBinaryMessageObject(const TVLBytes& bytes) {
  return json{{"TVLType", "ArrayBuffer"}, {"data", base64Encode(bytes)}};
}

// Without a message the arguments text is "null".
TVLPluginResult TVLPluginResult::resultWithStatus(unsigned status) {
  return TVLPluginResult(status, std::nullopt);
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsString(unsigned status,
                                                                 std::string message) {
  return TVLPluginResult(status, json(std::move(message)));
}

// The list is stored as passed; nothing here checks that it is an array.
TVLPluginResult TVLPluginResult::resultWithStatusMessageAsArray(unsigned status, json list) {
  return TVLPluginResult(status, std::move(list));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsInt(unsigned status,
                                                              std::int32_t message) {
  return TVLPluginResult(status, json(message));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsNSInteger(unsigned status,
                                                                    std::int64_t message) {
  return TVLPluginResult(status, json(message));
}

// The JSON library has a separate unsigned 64-bit type, so values above the signed maximum, such
// as 9223372036854775808, do not turn negative.
TVLPluginResult TVLPluginResult::resultWithStatusMessageAsNSUInteger(unsigned status,
                                                                     std::uint64_t message) {
  return TVLPluginResult(status, json(message));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsDouble(unsigned status,
                                                                 double message) {
  return TVLPluginResult(status, json(message));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsBool(unsigned status, bool message) {
  return TVLPluginResult(status, json(message));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsDictionary(unsigned status,
                                                                     json dictionary) {
  return TVLPluginResult(status, std::move(dictionary));
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageAsArrayBuffer(unsigned status,
                                                                      const TVLBytes& bytes) {
  return TVLPluginResult(status, TVLBinaryMessageObject(bytes));
}

// Binary parts become tagged ArrayBuffer objects and other parts stay as they are, in their order.
// An array of 7 and a binary part gives messages holding 7 and then the tagged object. Anything
// but an array gives an empty messages list.
TVLPluginResult TVLPluginResult::resultWithStatusMessageAsMultipart(unsigned status,
                                                                    json parts) {
  json messages = json::array();
  if (parts.is_array()) {
    for (auto& part : parts)
      messages.push_back(part.is_binary() ? TVLBinaryMessageObject(part.get_binary()) : part);
  }
  return TVLPluginResult(status, json{{"TVLType", "MultiPart"}, {"messages", messages}});
}

TVLPluginResult TVLPluginResult::resultWithStatusMessageToErrorObject(unsigned status,
                                                                      std::int32_t code) {
  // The nested braces make an object, not an array: code 3 gives {"code": 3}.
  return TVLPluginResult(status, json{{"code", code}});
}

// The text is not parsed or checked, so the caller must pass valid JSON. message() stays empty for
// such a result.
TVLPluginResult TVLPluginResult::resultWithStatusMessageAsJSONText(unsigned status,
                                                                   std::string text) {
  TVLPluginResult result(status, std::nullopt);
  result.messageJSONText_ = std::move(text);
  return result;
}

void TVLPluginResult::setVerbose(bool value) { verbose = value; }
bool TVLPluginResult::isVerbose() { return verbose; }

// Chosen for an expiring result, such as one passed through std::move. It moves the text out, so
// call it once per result.
std::string TVLPluginResult::argumentsAsJSON() && {
  if (messageJSONText_) return std::move(*messageJSONText_);
  // Inside the method *this is an lvalue, so this picks the const overload and does not recurse.
  return argumentsAsJSON();
}

std::string TVLPluginResult::argumentsAsJSON() const& {
  if (messageJSONText_) return *messageJSONText_;
  if (!message_) return "null";
  // A value that cannot be encoded also becomes "null".
  return tvl_JSONStringOfArrayElement(*message_).value_or("null");
}

}  // namespace tvl
