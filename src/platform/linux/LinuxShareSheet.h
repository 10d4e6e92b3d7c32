#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OpenPanels.h"
#include "platform/MailComposer.h"
#include "platform/Pasteboard.h"
#include "platform/ShareSheet.h"
#include "platform/SystemOpener.h"

namespace tvl {

// A modal window that lists what the desktop can do with the items: copy them to the
// clipboard, send them by mail, open them with the default application, save a copy. The
// target's identifier is one of the `Activity*` names; it completes when its work was done.
// Main thread only.
class LinuxShareSheet : public ShareSheet {
 public:
  static constexpr const char* ActivityCopy = "org.tavolin.share.copy";
  static constexpr const char* ActivityMail = "org.tavolin.share.mail";
  static constexpr const char* ActivityOpen = "org.tavolin.share.open";
  static constexpr const char* ActivitySave = "org.tavolin.share.save";

  LinuxShareSheet(std::function<GtkWindow*()> window, std::shared_ptr<Pasteboard> pasteboard,
                  std::shared_ptr<MailComposer> mail, std::shared_ptr<SystemOpener> opener);
  ~LinuxShareSheet() override;

  bool presentsAsPopover() const override { return false; }
  void present(const ShareSheetRequest& request, Completion completion) override;

  // The targets offered for a request, in the order shown.
  std::vector<std::string> targetsFor(const ShareSheetRequest& request) const;

 private:
  class Sheet;

  std::function<GtkWindow*()> window_;
  std::shared_ptr<Pasteboard> pasteboard_;
  std::shared_ptr<MailComposer> mail_;
  std::shared_ptr<SystemOpener> opener_;
  OpenPanels<Sheet> sheets_;
};

}  // namespace tvl
