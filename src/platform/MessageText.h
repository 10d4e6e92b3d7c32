#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tvl {

// From this size on, a text between the host and its page is large: it travels in a memory file
// of its own, and a large command keeps its arguments as read.
inline constexpr std::size_t kLargeMessageBytes = std::size_t(1) << 16;
// What a sender of a memory file writes past the text, so that its reader can parse it in place.
inline constexpr std::size_t kMessageTextPadding = 64;

// The text of a message from the page, held where it arrived: in a string, or in the mapping of
// the memory file it came in. Past its end, `padding()` more bytes may be read, which lets a
// fast JSON reader parse a large text where it lies instead of copying it first.
class MessageText {
 public:
  MessageText() = default;
  MessageText(std::string text) : owned_(std::move(text)) {}
  MessageText(const char* text) : owned_(text) {}
  // A text that `owner` keeps readable, with `padding` readable bytes after it.
  MessageText(std::shared_ptr<const void> owner, std::string_view text, std::size_t padding)
      : owner_(std::move(owner)), mapped_(text), padding_(padding) {}

  std::string_view view() const { return owner_ ? mapped_ : std::string_view(owned_); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  std::size_t padding() const { return owner_ ? padding_ : owned_.capacity() - owned_.size(); }

 private:
  std::string owned_;
  std::shared_ptr<const void> owner_;
  std::string_view mapped_;
  std::size_t padding_ = 0;
};

}  // namespace tvl
