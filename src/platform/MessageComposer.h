#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

struct MessageDraft {
  std::optional<std::string> body;
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> recipients;
  // File URLs.
  std::vector<std::string> attachmentURLs;
};

enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

// A screen for writing a text message. Main thread only.
class MessageComposer {
 public:
  // `failure` says why a draft failed to reach the screen, where the composer knows.
  using Completion = std::function<void(MessageComposeResult result, const std::string& failure)>;

  virtual ~MessageComposer() = default;
  virtual bool canSendText() const = 0;
  // True where the composer can say whether it takes attachments at all.
  virtual bool offersAttachments() const = 0;
  // `completion` runs once, on the main thread, when the screen has closed.
  virtual void present(const MessageDraft& draft, Completion completion) = 0;
};

}  // namespace tvl
