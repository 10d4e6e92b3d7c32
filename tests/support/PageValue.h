#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/TVLJSON.h"

namespace tvl::test {

// One answer of the host as the page's callback gets it.
struct PageAnswer {
  std::string callbackId;
  int status = 0;
  json message;  // null when the result had none
  bool keepCallback = false;
};

// The answers in a script that the host evaluated, in the order the page runs them: results
// that waited together come in one script. Every read is checked against the end of the text;
// a call that is cut short or malformed ends the list.
std::vector<PageAnswer> answersIn(std::string_view script);

// The value the page gets from an expression of a result script: JSON text, or
// `JSON.parse('...')` of it; nothing when it is neither.
std::optional<json> pageValueOf(std::string_view expression);

}  // namespace tvl::test
