#pragma once

#include <memory>

#include "EmailPortal.h"
#include "LinuxDesktopPortal.h"

namespace tvl {

// The desktop portal's Email interface. The portal only opens the draft in the user's mail
// application: handing it over counts as sent.
class LinuxEmailPortal : public EmailPortal {
 public:
  explicit LinuxEmailPortal(std::shared_ptr<LinuxDesktopPortal> portal) : portal_(std::move(portal)) {}

  bool available() const override;
  void compose(const Request& request, MailComposer::Completion completion) override;

 private:
  std::shared_ptr<LinuxDesktopPortal> portal_;
};

}  // namespace tvl
