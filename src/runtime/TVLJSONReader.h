#pragma once

#include <optional>
#include <string_view>

#include "platform/JSONNesting.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// Reads the JSON texts the page sends (bridge messages, command batches, evaluation values):
// fast for the common texts, and tolerant where the page's own encoder is: an escaped lone
// surrogate (text cut inside an emoji) reads as U+FFFD. Any thread.
class TVLJSONReader {
 public:
  enum class Failure { Malformed, TooDeep };

  // The text's value; nothing when it is not JSON or nests deeper than `nestingLimit`, which
  // `failure` (when given) tells apart.
  static std::optional<json> read(std::string_view text,
                                  std::size_t nestingLimit = kJSONNestingLimit,
                                  Failure* failure = nullptr);

  // The text with each escaped lone surrogate replaced by the escape of U+FFFD; nothing when
  // it has none.
  static std::optional<std::string> withoutLoneSurrogates(std::string_view text);
  // The text with each -0 written as -0.0: the page's number is a real, and read as the integer
  // 0 it would lose its sign. Nothing when it has none.
  static std::optional<std::string> withNegativeZerosAsReals(std::string_view text);
};

}  // namespace tvl
