#include "runtime/TVLJSONDocument.h"

#include "runtime/TVLArgument.h"

#include <simdjson.h>

#include <unordered_map>

#include "runtime/TVLJSONReader.h"

namespace tvl {

namespace {

// Up to this many members, an object is searched for a repeated key rather than indexed.
constexpr std::size_t kSearchedMembers = 16;

}  // namespace

struct TVLJSONDocument::Parsed {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
};

TVLJSONDocument::TVLJSONDocument() : parsed_(std::make_unique<Parsed>()) {}

TVLJSONDocument::~TVLJSONDocument() = default;

simdjson::dom::element TVLJSONDocument::root() const { return parsed_->root; }

TVLArgument TVLJSONDocument::rootView() const { return TVLArgument::asRead(&parsed_->root, false); }

std::shared_ptr<const TVLJSONDocument> TVLJSONDocument::read(std::string_view text,
                                                             std::size_t padding,
                                                             std::size_t nestingLimit) {
  std::shared_ptr<TVLJSONDocument> document(new TVLJSONDocument);
  auto root = parse(document->parsed_->parser, text, padding, nestingLimit);
  if (!root) return nullptr;
  document->parsed_->root = *root;
  return document;
}

std::optional<simdjson::dom::element> TVLJSONDocument::parse(simdjson::dom::parser& parser,
                                                             std::string_view text,
                                                             std::size_t padding,
                                                             std::size_t nestingLimit) {
  // simdjson counts the document as a level, but not an empty array or object at the deepest
  // one: at this depth it refuses everything nested deeper than the limit, and a few texts at
  // the limit, which the exact scan then lets the tolerant reader take. Its limit also bounds
  // converted()'s recursion.
  if (parser.max_depth() != nestingLimit && parser.allocate(parser.capacity(), nestingLimit))
    return std::nullopt;
  // The document holds copies of what it read, so the rewritten text may go at once.
  auto reals = TVLJSONReader::withNegativeZerosAsReals(text);
  if (reals) {
    text = *reals;
    padding = reals->capacity() - reals->size();
  }
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), padding < simdjson::SIMDJSON_PADDING).get(root))
    return std::nullopt;
  return root;
}

json TVLJSONDocument::converted(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: return converted(element.get_array().value_unsafe());
    case Type::OBJECT: return converted(element.get_object().value_unsafe());
    case Type::INT64: {
      std::int64_t value = element.get_int64().value_unsafe();
      if (value >= 0) return json(static_cast<std::uint64_t>(value));
      return json(value);
    }
    case Type::UINT64: return json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return json(element.get_double().value_unsafe());
    case Type::STRING: return json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return json();
  }
  return json();
}

json TVLJSONDocument::converted(simdjson::dom::object fields) {
  json object = json::object();
  auto& members = object.get_ref<json::object_t&>();
  const std::size_t count = fields.size();
  members.reserve(count);
  // The members keep the page's order; a repeated key keeps its first place and its last value,
  // as in JSON.parse. A large object's keys are indexed, so that an object of a million keys is
  // not read in quadratic time.
  std::unordered_map<std::string_view, std::size_t> index;
  for (simdjson::dom::key_value_pair field : fields) {
    std::size_t at = 0;
    if (count > kSearchedMembers) {
      at = index.try_emplace(field.key, members.size()).first->second;
    } else {
      while (at < members.size() && members.begin()[at].first != field.key) ++at;
    }
    if (at < members.size()) {
      members.begin()[at].second = converted(field.value);
    } else {
      members.emplace_back(std::string(field.key), converted(field.value));
    }
  }
  return object;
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
