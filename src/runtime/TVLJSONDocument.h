#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "runtime/TVLJSON.h"

// Only the readers' own sources see the fast reader's types whole.
namespace simdjson::dom {
class array;
class element;
class object;
class parser;
}  // namespace simdjson::dom

namespace tvl {

class TVLArgument;

// A JSON text as the fast reader reads it, kept in that form: a large command's arguments stay
// so until a service asks for their value, and a service that walks them itself (a batch of
// 10,000 statements) never waits for that value to be built. Read-only once read, so any
// thread may walk it.
class TVLJSONDocument {
 public:
  // The text's document; nothing when the fast reader refuses it (see TVLJSONReader). A text
  // with `padding` readable bytes past its end, enough for the reader, is read where it lies.
  static std::shared_ptr<const TVLJSONDocument> read(std::string_view text, std::size_t padding,
                                                     std::size_t nestingLimit);
  // Reads `text` with `parser`, which holds what it read until its next text; the root value,
  // or nothing.
  static std::optional<simdjson::dom::element> parse(simdjson::dom::parser& parser,
                                                     std::string_view text, std::size_t padding,
                                                     std::size_t nestingLimit);
  // A value read as the host's value, made as nlohmann's own reader makes it: non-negative
  // integers are unsigned; an object keeps its keys in the order written, and of a repeated
  // key the last value counts.
  static json converted(simdjson::dom::element element);
  static json converted(simdjson::dom::array items);
  static json converted(simdjson::dom::object fields);
  // The value of `object`'s member `key` (the last one, as converted() keeps it); nothing when
  // it has none or is not an object.
  static std::optional<simdjson::dom::element> member(simdjson::dom::element object,
                                                      std::string_view key);

  simdjson::dom::element root() const;
  // A view of the root value; it lives as long as the document.
  TVLArgument rootView() const;

  ~TVLJSONDocument();

 private:
  struct Parsed;

  TVLJSONDocument();

  std::unique_ptr<Parsed> parsed_;
};

}  // namespace tvl
