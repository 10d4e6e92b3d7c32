#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AlertPresenter.h"

namespace tvl {

class TVLAlertView;

class TVLAlertViewDelegate {
 public:
  virtual ~TVLAlertViewDelegate() = default;
  // No index when the alert was closed without a button.
  virtual void alertView(TVLAlertView& alertView,
                         std::optional<std::size_t> clickedButtonAtIndex) = 0;
};

// The older kind of alert: shown on its own, without a presentation order, and answering the
// command whose callback it carries.
class TVLAlertView : public std::enable_shared_from_this<TVLAlertView> {
 public:
  enum Style { Default = 0, SecureTextInput = 1, PlainTextInput = 2 };

  TVLAlertView(std::string title, std::string message,
               std::weak_ptr<TVLAlertViewDelegate> delegate);

  const std::optional<std::string>& callbackId() const { return callbackId_; }
  void setCallbackId(std::optional<std::string> callbackId) { callbackId_ = std::move(callbackId); }
  void addButtonWithTitle(std::string title) { buttons_.push_back(std::move(title)); }
  Style alertViewStyle() const { return style_; }
  void setAlertViewStyle(Style style) { style_ = style; }
  // Text field 0, present in the text-input styles.
  const std::string& textFieldText() const { return text_; }
  void setTextFieldText(std::string text) { text_ = std::move(text); }

  // False when the presenter cannot show it. A text-input alert opens with its text selected.
  bool show(AlertPresenter& presenter);

 private:
  std::string title_;
  std::string message_;
  std::weak_ptr<TVLAlertViewDelegate> delegate_;
  std::optional<std::string> callbackId_;
  std::vector<std::string> buttons_;
  Style style_ = Default;
  std::string text_;
};

}  // namespace tvl
