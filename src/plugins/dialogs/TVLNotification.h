/*
 * Declares a plugin that is also the delegate of its own older-style alerts, so that both kinds of
 * dialog end in the same object. Modern dialogs pass through a queue held here, while older ones
 * bypass it.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemSound.h"
#include "plugins/dialogs/TVLAlertView.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

// Native modal dialogs (alert, confirm, prompt) and a repeated beep.
class TVLNotification : public TVLPlugin, public TVLAlertViewDelegate {
 public:
  TVLNotification();

  void alert(const TVLInvokedUrlCommand& command);
  void confirm(const TVLInvokedUrlCommand& command);
  void prompt(const TVLInvokedUrlCommand& command);
  void beep(const TVLInvokedUrlCommand& command);

  // A dialogType other than "prompt" gives a dialog without a text field and a plain number as its
  // answer.
  void showDialogWithMessage(const std::string& message, const std::string& title,
                             const std::vector<std::string>& buttons,
                             const std::optional<std::string>& defaultText,
                             const std::optional<std::string>& callbackId,
                             const std::string& dialogType);

  // Serves the older alerts; a modern dialog answers through its onPress closure instead.
  void alertView(TVLAlertView& alertView,
                 std::optional<std::size_t> clickedButtonAtIndex) override;

 private:
  // The closure is stored beside its request because the dialog may have to wait. It carries its
  // own callback and dialog type, so the answer does not depend on the queue.
  struct PendingAlert {
    AlertRequest request;
    std::function<void(const AlertAnswer&)> onPress;
  };

  std::weak_ptr<TVLNotification> weakSelf();
  void showModernDialog(AlertRequest request, const std::optional<std::string>& callbackId,
                        const std::string& dialogType);
  void showLegacyDialog(const AlertRequest& request, const std::optional<std::string>& callbackId,
                        const std::string& dialogType);
  void presentAlertcontroller();
  void playBeep(std::int32_t count);

  // Dialogs created but not yet done presenting: the head is being presented or is next.
  std::deque<PendingAlert> pendingAlerts_;
};

}  // namespace tvl
