/*
 * Reads a command argument through one interface, whether it is a built JSON value or an element
 * still lying in the parsed document. Each view carries a form: nothing, a pointer to a value, or
 * the raw bytes of a simdjson element. The accessors branch on that form and give an empty result
 * when the type does not match, so callers need no check beforehand. Members, items and iterators
 * yield further views of the same form, and only `value()` builds or copies a whole JSON value. A
 * view of an element does not keep its document alive; the document must outlive it.
 */
#include "runtime/TVLArgument.h"

#include <simdjson.h>

#include <cstring>
#include <type_traits>

#include "runtime/TVLBase64.h"
#include "runtime/TVLJSONDocument.h"

namespace tvl {

namespace {

using Element = simdjson::dom::element;
using Position = simdjson::dom::array::iterator;
using Type = simdjson::dom::element_type;

// Byte copies are valid only for trivially copyable types. The assertion stops the build if a
// simdjson type outgrows the room reserved for it.
template <typename Held, typename Room>
void store(Room& room, const Held& held) {
  static_assert(std::is_trivially_copyable_v<Held> && sizeof(Held) <= sizeof(room.bytes));
  std::memcpy(room.bytes, &held, sizeof(Held));
}

template <typename Held, typename Room>
Held load(const Room& room) {
  Held held;
  std::memcpy(static_cast<void*>(&held), room.bytes, sizeof(Held));
  return held;
}

// simdjson's `get` returns an error code that is true on failure. The text is not copied and lives
// as long as the document.
std::optional<std::string_view> stringOf(Element element) {
  std::string_view text;
  if (element.get_string().get(text)) return std::nullopt;
  return text;
}

// The bytes of a binary argument as read.
std::optional<TVLBytes> bytesAsRead(Element element) {
  if (!element.is_object()) return std::nullopt;
  auto type = TVLJSONDocument::member(element, "TVLType");
  // An absent or non-string type compares unequal to the literal, so it leaves here too. For
  // example, type "ArrayBuffer" with data "AQID" gives the bytes 1, 2, 3.
  if (!type || stringOf(*type) != "ArrayBuffer") return std::nullopt;
  auto data = TVLJSONDocument::member(element, "data");
  auto text = data ? stringOf(*data) : std::nullopt;
  if (!text) return std::nullopt;
  return base64DecodeStrict(std::string(*text));
}

}  // namespace

// Borrows: `owned_` stays empty, so the caller must keep `value` alive for this view and its
// children.
TVLArgument TVLArgument::of(const json& value) {
  TVLArgument view;
  view.form_ = Form::Value;
  view.value_ = &value;
  return view;
}

// The value sits on the heap behind a shared pointer, so `value_` stays right when the view is
// copied or moved.
TVLArgument::TVLArgument(json value) : owned_(std::make_shared<const json>(std::move(value))) {
  form_ = Form::Value;
  value_ = owned_.get();
}

// `element` must point to a simdjson element. It is copied, so callers may pass the address of a
// local.
TVLArgument TVLArgument::asRead(const void* element, bool topLevel) {
  TVLArgument view;
  view.form_ = Form::AsRead;
  view.topLevel_ = topLevel;
  store(view.asRead_, *static_cast<const Element*>(element));
  return view;
}

// Sharing `owned_` lets a child outlive the argument it came from; a child of a borrowed value is
// borrowed too.
TVLArgument TVLArgument::child(const json& value) const {
  TVLArgument view = of(value);
  view.owned_ = owned_;
  return view;
}

// Never top level: a nested object in the binary shape still reads as an object.
TVLArgument TVLArgument::childAsRead(const void* element) const { return asRead(element, false); }

// A top-level binary argument is bytes and not an object, as in the value form. The test decodes
// the base64 text, so its cost grows with the data.
bool TVLArgument::objectAsRead() const {
  return load<Element>(asRead_).is_object() && !(topLevel_ && isBytes());
}

// An absent argument counts as null, so this cannot tell a missing one from a JSON null.
bool TVLArgument::isNull() const {
  switch (form_) {
    case Form::Nothing: return true;
    case Form::Value: return value_->is_null();
    case Form::AsRead: return load<Element>(asRead_).is_null();
  }
  return true;
}

bool TVLArgument::isString() const { return string().has_value(); }

bool TVLArgument::isNumber() const {
  if (form_ == Form::Value) return value_->is_number();
  return form_ == Form::AsRead && load<Element>(asRead_).is_number();
}

bool TVLArgument::isBool() const { return boolean().has_value(); }

bool TVLArgument::isList() const {
  if (form_ == Form::Value) return value_->is_array();
  return form_ == Form::AsRead && load<Element>(asRead_).is_array();
}

bool TVLArgument::isObject() const {
  if (form_ == Form::Value) return value_->is_object();
  return form_ == Form::AsRead && objectAsRead();
}

bool TVLArgument::isBytes() const {
  if (form_ == Form::Value) return value_->is_binary();
  return form_ == Form::AsRead && topLevel_ && bytesAsRead(load<Element>(asRead_)).has_value();
}

std::optional<std::string_view> TVLArgument::string() const {
  if (form_ == Form::Value) {
    if (!value_->is_string()) return std::nullopt;
    return std::string_view(value_->get_ref<const std::string&>());
  }
  if (form_ == Form::AsRead) return stringOf(load<Element>(asRead_));
  return std::nullopt;
}

// Integers are converted too, and beyond 2^53 they may be rounded: 9007199254740993 becomes
// 9007199254740992.
std::optional<double> TVLArgument::number() const {
  if (form_ == Form::Value) {
    if (!value_->is_number()) return std::nullopt;
    return value_->get<double>();
  }
  if (form_ != Form::AsRead) return std::nullopt;
  Element element = load<Element>(asRead_);
  switch (element.type()) {
    case Type::INT64: return static_cast<double>(element.get_int64().value_unsafe());
    case Type::UINT64: return static_cast<double>(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return element.get_double().value_unsafe();
    default: return std::nullopt;
  }
}

// Gives nothing for a number held as floating point, even 3.0, or for an integer that does not fit
// in 64 signed bits.
std::optional<std::int64_t> TVLArgument::integer() const {
  if (form_ == Form::Value) {
    // `is_number_integer` is also true of unsigned values, which need the range check below:
    // 9223372036854775807 passes, 9223372036854775808 does not.
    if (value_->is_number_integer() && !value_->is_number_unsigned())
      return value_->get<std::int64_t>();
    if (!value_->is_number_unsigned()) return std::nullopt;
    auto value = value_->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (form_ != Form::AsRead) return std::nullopt;
  // The reader keeps an integer signed when it fits.
  std::int64_t value;
  if (load<Element>(asRead_).get_int64().get(value)) return std::nullopt;
  return value;
}

std::optional<bool> TVLArgument::boolean() const {
  if (form_ == Form::Value) {
    if (!value_->is_boolean()) return std::nullopt;
    return value_->get<bool>();
  }
  bool value;
  if (form_ != Form::AsRead || load<Element>(asRead_).get_bool().get(value)) return std::nullopt;
  return value;
}

// Each call makes a fresh copy, decoding the text again in the as-read form.
std::optional<std::vector<std::uint8_t>> TVLArgument::bytes() const {
  if (form_ == Form::Value) {
    if (!value_->is_binary()) return std::nullopt;
    const auto& held = value_->get_binary();
    return std::vector<std::uint8_t>(held.begin(), held.end());
  }
  if (form_ != Form::AsRead || !topLevel_) return std::nullopt;
  return bytesAsRead(load<Element>(asRead_));
}

// A missing key and a non-object both give the empty argument, so lookups can be chained and
// tested once at the end.
TVLArgument TVLArgument::member(std::string_view key) const {
  if (form_ == Form::Value) {
    if (!value_->is_object()) return {};
    auto found = value_->find(key);
    return found == value_->end() ? TVLArgument() : child(*found);
  }
  if (form_ != Form::AsRead || !objectAsRead()) return {};
  auto found = TVLJSONDocument::member(load<Element>(asRead_), key);
  return found ? childAsRead(&*found) : TVLArgument();
}

std::size_t TVLArgument::size() const {
  if (form_ == Form::Value) return value_->is_array() ? value_->size() : 0;
  simdjson::dom::array list;
  if (form_ != Form::AsRead || load<Element>(asRead_).get_array().get(list)) return 0;
  return list.size();
}

// In the as-read form simdjson walks from the start to reach `index`, so a loop over a long list
// should use the iterators.
TVLArgument TVLArgument::at(std::size_t index) const {
  if (form_ == Form::Value) {
    if (!value_->is_array() || index >= value_->size()) return {};
    return child((*value_)[index]);
  }
  simdjson::dom::array list;
  Element element;
  if (form_ != Form::AsRead || load<Element>(asRead_).get_array().get(list) ||
      list.at(index).get(element))
    return {};
  return childAsRead(&element);
}

// The iterator keeps a pointer to this argument, which must stay in place while it is used. For a
// non-list, neither the pointer nor the position is set, here or in `end()`.
TVLArgument::Iterator TVLArgument::begin() const {
  Iterator at;
  at.list_ = this;
  if (form_ == Form::Value && value_->is_array()) {
    at.value_ = value_->get_ref<const json::array_t&>().data();
    return at;
  }
  simdjson::dom::array list;
  if (form_ == Form::AsRead && !load<Element>(asRead_).get_array().get(list))
    store(at.position_, list.begin());
  return at;
}

TVLArgument::Iterator TVLArgument::end() const {
  Iterator at;
  at.list_ = this;
  if (form_ == Form::Value && value_->is_array()) {
    const auto& list = value_->get_ref<const json::array_t&>();
    at.value_ = list.data() + list.size();
    return at;
  }
  simdjson::dom::array list;
  if (form_ == Form::AsRead && !load<Element>(asRead_).get_array().get(list))
    store(at.position_, list.end());
  return at;
}

// Yields a new view by value; it shares the list's ownership through `child`, so it may be kept
// after the loop.
TVLArgument TVLArgument::Iterator::operator*() const {
  if (value_) return list_->child(*value_);
  Element element = *load<Position>(position_);
  return list_->childAsRead(&element);
}

TVLArgument::Iterator& TVLArgument::Iterator::operator++() {
  if (value_) {
    ++value_;
    return *this;
  }
  // The position is held as bytes, so it is taken out, stepped and stored back.
  Position position = load<Position>(position_);
  ++position;
  store(position_, position);
  return *this;
}

// Only iterators of the same list compare meaningfully: by address for built values, by the bytes
// of the position otherwise.
bool TVLArgument::Iterator::operator==(const Iterator& other) const {
  if (value_ || other.value_) return value_ == other.value_;
  return std::memcmp(position_.bytes, other.position_.bytes, sizeof(Position)) == 0;
}

json TVLArgument::value() const {
  if (form_ == Form::Value) return *value_;
  if (form_ == Form::Nothing) return json();
  Element element = load<Element>(asRead_);
  // Binary is tried first, so that the result agrees with `isBytes()`; if decoding gives nothing,
  // the element is converted like any other.
  if (topLevel_) {
    if (auto held = bytesAsRead(element)) return json::binary(std::move(*held));
  }
  return TVLJSONDocument::converted(element);
}

}  // namespace tvl
