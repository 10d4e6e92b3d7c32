/*
 * Shows alert, confirm and prompt dialogs through the platform's presenter and plays a repeated
 * beep. The three dialog actions read their arguments and meet in showDialogWithMessage, which
 * picks one of two routes. On the modern route dialogs wait in pendingAlerts_ and are presented in
 * turn, and a closure sends the answer; on the older route a TVLAlertView is shown at once and
 * reports back through alertView. Both routes build the reply with answerFor, so the page gets the
 * same shape from either. The beep uses no queue and sends no result.
 */
#include "plugins/dialogs/TVLNotification.h"

#include "platform/Bundle.h"
#include "runtime/TVLIntValue.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLNotification)

namespace {

constexpr const char* kDefaultLabel = "OK";

// The pressed button's number from 1, or 0 for a dialog closed without a button.
TVLPluginResult answerFor(const std::string& dialogType, std::optional<std::size_t> buttonIndex,
                          const std::string& text) {
  // Button indexes start at 0 while the page counts from 1: index 0 is sent as 1 and index 2 as 3,
  // which leaves 0 free to mean that no button was pressed.
  auto number = buttonIndex ? static_cast<std::int32_t>(*buttonIndex + 1) : 0;
  if (dialogType == "prompt")
    return TVLPluginResult::resultWithStatusMessageAsDictionary(
        TVLResultStatus_OK, json{{"buttonIndex", number}, {"input1", text}});
  return TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, number);
}

std::string stringArgument(const TVLInvokedUrlCommand& command, std::size_t index) {
  return std::string(command.argumentAtIndex(index).string().value_or(""));
}

// The labels of a list argument, or the one label of a text. A dialog needs a button to be
// answered, so one without labels gets the usual one.
std::vector<std::string> labelsArgument(const TVLInvokedUrlCommand& command, std::size_t index) {
  std::vector<std::string> labels;
  auto value = command.argumentAtIndex(index);
  if (auto label = value.string()) labels.emplace_back(*label);
  for (const auto& label : value) {
    auto text = label.string();
    // A label that is not a text is shown as its JSON form, so the number 5 becomes a button
    // reading 5 and the later buttons keep their positions in the answer.
    labels.push_back(text ? std::string(*text) : label.value().dump());
  }
  if (labels.empty()) labels.push_back(kDefaultLabel);
  return labels;
}

// One play of the beep, `remaining` counting this one; the next play starts when this one ends.
void playBeepOnce(std::shared_ptr<Bundle> bundle, std::shared_ptr<SystemSound> sound,
                  std::int32_t remaining) {
  auto file = bundle->pathForResource("beep", "wav", "TVLNotification.bundle");
  // A missing file or a sound that cannot be created ends the whole chain here, including the
  // plays still to come.
  if (!file) return;
  auto id = sound->createSystemSound(*file);
  if (!id) return;
  std::int32_t next = remaining - 1;
  // The handler holds the bundle and the sound service itself, so the chain does not depend on the
  // plugin staying alive. Each play creates its own sound and disposes it on completion; a count
  // of 3 runs with remaining at 3, 2 and 1.
  sound->playSystemSound(*id, [bundle, sound, id = *id, next] {
    sound->disposeSystemSound(id);
    if (next >= 1) playBeepOnce(bundle, sound, next);
  });
}

}  // namespace

TVLNotification::TVLNotification() {
  defineActions<TVLNotification>({
      {"alert:", &TVLNotification::alert},
      {"confirm:", &TVLNotification::confirm},
      {"prompt:", &TVLNotification::prompt},
      {"beep:", &TVLNotification::beep},
  });
}

// Callbacks given to the presenter hold this weak reference, so an open dialog does not keep the
// plugin alive. The object must already be owned by a shared_ptr, which rules out a call from the
// constructor.
std::weak_ptr<TVLNotification> TVLNotification::weakSelf() {
  return std::static_pointer_cast<TVLNotification>(shared_from_this());
}

void TVLNotification::alert(const TVLInvokedUrlCommand& command) {
  // The single label of an alert is a text; anything else gets the usual one.
  auto label = command.argumentAtIndex(2).string();
  std::vector<std::string> buttons{label ? std::string(*label) : kDefaultLabel};
  showDialogWithMessage(stringArgument(command, 0), stringArgument(command, 1), buttons,
                        std::nullopt, command.callbackId(), "alert");
}

void TVLNotification::confirm(const TVLInvokedUrlCommand& command) {
  // The type passed on is "alert" because a confirm is answered in the same way, with the bare
  // button number; what differs is that it accepts several labels.
  showDialogWithMessage(stringArgument(command, 0), stringArgument(command, 1),
                        labelsArgument(command, 2), std::nullopt, command.callbackId(), "alert");
}

void TVLNotification::prompt(const TVLInvokedUrlCommand& command) {
  showDialogWithMessage(stringArgument(command, 0), stringArgument(command, 1),
                        labelsArgument(command, 2), stringArgument(command, 3),
                        command.callbackId(), "prompt");
}

void TVLNotification::beep(const TVLInvokedUrlCommand& command) {
  const auto& p = platform();
  if (!p.bundle || !p.systemSound) return;
  // A call without an argument falls back to 1, a single beep.
  playBeepOnce(p.bundle, p.systemSound, tvl_intValue(command.argumentAtIndex(0, json(1)).value()));
}

void TVLNotification::showDialogWithMessage(const std::string& message, const std::string& title,
                                            const std::vector<std::string>& buttons,
                                            const std::optional<std::string>& defaultText,
                                            const std::optional<std::string>& callbackId,
                                            const std::string& dialogType) {
  auto presenter = platform().alertPresenter;
  // Without a presenter the command gets no result.
  if (!presenter) return;
  // The parameters arrive with the message first, but the request takes the title first. The text
  // field stays unset except for a prompt, where even an empty default text sets it.
  AlertRequest request{title, message, buttons, std::nullopt, false};
  if (dialogType == "prompt") request.textFieldText = defaultText.value_or("");
  if (presenter->offersModernAlerts()) {
    showModernDialog(std::move(request), callbackId, dialogType);
  } else {
    showLegacyDialog(request, callbackId, dialogType);
  }
}

void TVLNotification::showModernDialog(AlertRequest request,
                                       const std::optional<std::string>& callbackId,
                                       const std::string& dialogType) {
  auto weak = weakSelf();
  auto onPress = [weak, callbackId, dialogType](const AlertAnswer& answer) {
    if (auto self = weak.lock())
      self->sendPluginResult(answerFor(dialogType, answer.buttonIndex, answer.text), callbackId);
  };
  pendingAlerts_.push_back(PendingAlert{std::move(request), std::move(onPress)});
  // A size above 1 means an earlier dialog is still being presented, and its completion will reach
  // this one. Starting here as well would present the head twice.
  if (pendingAlerts_.size() == 1) presentAlertcontroller();
}

// Presentations follow one another; a dialog whose turn comes while an earlier one is still
// open goes on top of it.
void TVLNotification::presentAlertcontroller() {
  auto presenter = platform().alertPresenter;
  if (!presenter || pendingAlerts_.empty()) return;
  // The head is copied because presented removes it from the queue, possibly before presentStacked
  // has returned; a reference would then dangle.
  PendingAlert head = pendingAlerts_.front();
  auto weak = weakSelf();
  auto presented = [weak] {
    auto self = weak.lock();
    if (!self || self->pendingAlerts_.empty()) return;
    self->pendingAlerts_.pop_front();
    self->presentAlertcontroller();
  };
  // A dialog that cannot be shown must not hold up those behind it.
  if (!presenter->presentStacked(head.request, head.onPress, presented)) presented();
}

void TVLNotification::showLegacyDialog(const AlertRequest& request,
                                       const std::optional<std::string>& callbackId,
                                       const std::string& dialogType) {
  // The delegate interface is a separate base of this class, so getting to it from the plugin
  // pointer takes a dynamic cast.
  auto delegate = std::dynamic_pointer_cast<TVLAlertViewDelegate>(shared_from_this());
  auto alertView = std::make_shared<TVLAlertView>(request.title, request.message, delegate);
  alertView->setCallbackId(callbackId);
  for (const auto& label : request.buttons) alertView->addButtonWithTitle(label);
  if (dialogType == "prompt") {
    alertView->setAlertViewStyle(TVLAlertView::PlainTextInput);
    alertView->setTextFieldText(request.textFieldText.value_or(""));
  }
  alertView->show(*platform().alertPresenter);
}

void TVLNotification::alertView(TVLAlertView& alertView,
                                std::optional<std::size_t> clickedButtonAtIndex) {
  // The older alert carries no dialog type, so it is recovered from the style that
  // showLegacyDialog set: PlainTextInput means a prompt, whose reply includes the typed text.
  std::string dialogType = alertView.alertViewStyle() != TVLAlertView::Default ? "prompt" : "alert";
  sendPluginResult(answerFor(dialogType, clickedButtonAtIndex, alertView.textFieldText()),
                   alertView.callbackId());
}

}  // namespace tvl
