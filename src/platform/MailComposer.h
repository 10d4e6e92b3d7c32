#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

struct MailAttachment {
  std::vector<std::uint8_t> data;
  std::string mimeType;
  std::string fileName;
};

struct MailDraft {
  std::optional<std::string> body;
  bool bodyIsHTML = false;
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> toRecipients;
  std::optional<std::vector<std::string>> ccRecipients;
  std::optional<std::vector<std::string>> bccRecipients;
  std::vector<MailAttachment> attachments;
};

// How a mail screen ended; the numbers are what the page's callers see through the service.
enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

// A screen for writing a mail. Main thread only.
class MailComposer {
 public:
  using Completion = std::function<void(MailComposeResult result)>;

  virtual ~MailComposer() = default;
  virtual bool canSendMail() const = 0;
  // `completion` runs once, on the main thread, when the screen has closed.
  virtual void present(const MailDraft& draft, Completion completion) = 0;
};

}  // namespace tvl
