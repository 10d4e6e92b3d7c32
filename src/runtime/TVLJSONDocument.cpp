/*
 * Reads JSON with simdjson and converts its elements to nlohmann values on demand. An element is a
 * view into its parser's memory, so a document keeps both together and is handed out by shared
 * pointer. read() goes through parse(), which also serves callers that bring their own parser.
 * converted() recurses through arrays and objects, while member() finds one field without
 * converting it.
 */
#include "runtime/TVLJSONDocument.h"

namespace tvl {

std::shared_ptr<const TVLJSONDocument> TVLJSONDocument::read(std::string_view text,
                                                             std::size_t nestingLimit) {
  // Created before parsing, because elements point into the parser, which must not move once root_
  // is set.
  std::shared_ptr<TVLJSONDocument> document(new TVLJSONDocument);
  auto root = parse(document->parser_, text, nestingLimit);
  if (!root) return nullptr;
  document->root_ = *root;
  return document;
}

std::optional<simdjson::dom::element> TVLJSONDocument::parse(simdjson::dom::parser& parser,
                                                             std::string_view text,
                                                             std::size_t nestingLimit) {
  // simdjson counts the document as a level, but not an empty array or object at the deepest
  // one: at this depth it refuses everything nested deeper than the limit, and a few texts at
  // the limit, which the exact scan then lets the tolerant reader take. Its limit also bounds
  // converted()'s recursion.
  if (parser.max_depth() != nestingLimit && parser.allocate(parser.capacity(), nestingLimit))
    return std::nullopt;
  simdjson::dom::element root;
  // The parser keeps what it needs in its own buffers, so `text` need not outlive the call.
  if (parser.parse(text.data(), text.size()).get(root)) return std::nullopt;
  return root;
}

json TVLJSONDocument::converted(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  // The switch has settled the type, so value_unsafe() cannot meet an error in its case.
  switch (element.type()) {
    case Type::ARRAY: return converted(element.get_array().value_unsafe());
    case Type::OBJECT: {
      simdjson::dom::object fields = element.get_object().value_unsafe();
      json object = json::object();
      // Works on the map itself, where a later duplicate replaces an earlier one: {"a":1,"a":2}
      // becomes {"a":2}.
      auto& members = object.get_ref<json::object_t&>();
      for (simdjson::dom::key_value_pair field : fields)
        members.insert_or_assign(std::string(field.key), converted(field.value));
      return object;
    }
    case Type::INT64: {
      std::int64_t value = element.get_int64().value_unsafe();
      // simdjson reports 5 as INT64; it is stored as unsigned 5, while -5 stays signed.
      if (value >= 0) return json(static_cast<std::uint64_t>(value));
      return json(value);
    }
    // Integers too large for a signed 64-bit value arrive here.
    case Type::UINT64: return json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return json(element.get_double().value_unsafe());
    case Type::STRING: return json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return json();
  }
  return json();
}

json TVLJSONDocument::converted(simdjson::dom::array items) {
  json list = json::array();
  auto& elements = list.get_ref<json::array_t&>();
  // simdjson caps size() for very long arrays, so this is a hint and push_back() grows the list if
  // needed.
  elements.reserve(items.size());
  for (simdjson::dom::element item : items) elements.push_back(converted(item));
  return list;
}

std::optional<simdjson::dom::element> TVLJSONDocument::member(simdjson::dom::element object,
                                                              std::string_view key) {
  simdjson::dom::object fields;
  if (object.get_object().get(fields)) return std::nullopt;
  // The scan runs to the end instead of stopping at the first match, so "a" in {"a":1,"a":2} gives
  // 2. Each lookup therefore costs a pass over all the fields.
  std::optional<simdjson::dom::element> found;
  for (simdjson::dom::key_value_pair field : fields)
    if (field.key == key) found = field.value;
  return found;
}

}  // namespace tvl
