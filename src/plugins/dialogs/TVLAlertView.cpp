/*
 * Hands one alert to the presenter and passes the answer to a delegate. The delegate is held
 * weakly, so an answer arriving after it has gone is dropped.
 */
#include "plugins/dialogs/TVLAlertView.h"

namespace tvl {

TVLAlertView::TVLAlertView(std::string title, std::string message,
                           std::weak_ptr<TVLAlertViewDelegate> delegate)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {}

bool TVLAlertView::show(AlertPresenter& presenter) {
  AlertRequest request{title_, message_, buttons_, std::nullopt, false};
  if (style_ != Default) {
    // Leaving the text unset for the default style is what tells a plain alert from one with an
    // empty field.
    request.textFieldText = text_;
    request.selectsTextOnPresent = style_ == PlainTextInput;
  }
  // The presenter holds the alert view until a button is pressed.
  auto self = shared_from_this();
  return presenter.present(request, [self](const AlertAnswer& answer) {
    // Stored before the delegate is called, because the delegate reads the entered text back
    // through `textFieldText()`.
    self->text_ = answer.text;
    if (auto delegate = self->delegate_.lock()) delegate->alertView(*self, answer.buttonIndex);
  });
}

}  // namespace tvl
