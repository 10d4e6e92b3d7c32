#pragma once

#include "platform/MailComposer.h"

namespace tvl {

// The portal's compose-email request, with its arguments in the form libportal takes them, so
// that a test can see exactly what the portal receives. Main thread only.
class EmailPortal {
 public:
  // Each list ends with a null pointer. The texts need to live only until `compose` returns.
  struct Request {
    const char* const* addresses = nullptr;
    const char* const* cc = nullptr;
    const char* const* bcc = nullptr;
    const char* subject = nullptr;
    const char* body = nullptr;
    const char* const* attachments = nullptr;
  };

  virtual ~EmailPortal() = default;
  // Asked of the session bus; any thread.
  virtual bool available() const = 0;
  // `completion` runs once, on the main thread, when the portal has answered.
  virtual void compose(const Request& request, MailComposer::Completion completion) = 0;
};

}  // namespace tvl
