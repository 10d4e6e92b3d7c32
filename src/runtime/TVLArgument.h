#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/TVLJSON.h"

namespace tvl {

// A read-only view of one argument of a command, or of a value inside one, over whichever form
// the command keeps: the host's value, or the document the command was read into. A view lives
// as long as the command it came from (or, for a default, as long as itself). A view of
// nothing reads as null.
class TVLArgument {
 public:
  class Iterator;

  TVLArgument() = default;
  // A view of `value`, which must outlive it.
  static TVLArgument of(const json& value);
  // A view that holds its own value: what a caller gives as the default of an argument.
  TVLArgument(json value);
  TVLArgument(const char* text) : TVLArgument(json(text)) {}

  bool isNull() const;
  bool isString() const;
  bool isNumber() const;
  bool isBool() const;
  bool isList() const;
  bool isObject() const;
  // A binary argument: at the top of the argument list, {"TVLType": "ArrayBuffer", "data": ...}
  // with valid base64 data.
  bool isBytes() const;

  // The text of a string; it lives as long as the view's source.
  std::optional<std::string_view> string() const;
  // Any number, as a double.
  std::optional<double> number() const;
  // An integer as written (not a real such as 3.0 or -0) that fits in 64 signed bits.
  std::optional<std::int64_t> integer() const;
  std::optional<bool> boolean() const;
  std::optional<std::vector<std::uint8_t>> bytes() const;

  // An object's member (the last of a repeated key); a null view when absent.
  TVLArgument member(std::string_view key) const;
  // True when an object has the member, whatever its value, null included.
  bool contains(std::string_view key) const { return member(key).form_ != Form::Nothing; }
  // A list's elements; none for any other value.
  std::size_t size() const;
  // O(1) for the host's value, O(index) for a document as read.
  TVLArgument at(std::size_t index) const;
  Iterator begin() const;
  Iterator end() const;

  // A copy as the host's value.
  json value() const;

 private:
  friend class TVLInvokedUrlCommand;
  friend class TVLJSONDocument;
  friend class Iterator;
  enum class Form : std::uint8_t { Nothing, Value, AsRead };
  // Room for the document's element: a pointer and an index.
  struct AsRead {
    alignas(std::size_t) unsigned char bytes[2 * sizeof(std::size_t)];
  };

  static TVLArgument asRead(const void* element, bool topLevel);
  const void* element() const { return asRead_.bytes; }
  TVLArgument child(const json& value) const;
  TVLArgument childAsRead(const void* element) const;
  // The object of an argument, or nothing: a binary argument is none.
  bool objectAsRead() const;

  Form form_ = Form::Nothing;
  bool topLevel_ = false;
  const json* value_ = nullptr;
  AsRead asRead_{};
  std::shared_ptr<const json> owned_;
};

// Walks a list's elements in order.
class TVLArgument::Iterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = TVLArgument;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = TVLArgument;

  TVLArgument operator*() const;
  Iterator& operator++();
  bool operator==(const Iterator& other) const;
  bool operator!=(const Iterator& other) const { return !(*this == other); }

 private:
  friend class TVLArgument;
  const TVLArgument* list_ = nullptr;
  const json* value_ = nullptr;  // the host's value: the element
  AsRead position_{};            // a document: the position in the list
};

}  // namespace tvl
