#pragma once

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "GLibSource.h"
#include "LinuxAlertPresenter.h"
#include "platform/AlertPresenter.h"

namespace tvl {

// A choice made for a panel without a person: the button's title (or its index) and, for
// prompts, the text typed first.
struct ScriptedAnswer {
  std::string button;
  std::optional<std::string> text;

  // "OK;Cancel;OK=Ann": one answer per panel, in the order panels are shown.
  static std::deque<ScriptedAnswer> parseList(const std::string& list);
};

// The presenter of scripted runs: each panel the GTK presenter shows is answered in turn, once
// it is really on screen, as a person would answer it, which end-to-end tests rely on. An answer
// names the last button of that title, or else the button of that number, counted from 0. A
// panel without the button named is left open, told to `report` with the buttons it has, and so
// are the panels beyond the list left to a person. Main thread only.
class ScriptedAlertPresenter : public AlertPresenter {
 public:
  ScriptedAlertPresenter(std::shared_ptr<LinuxAlertPresenter> presenter,
                         std::deque<ScriptedAnswer> answers,
                         std::function<void(const std::string&)> report = {});

  // "\"Title\" with the buttons 0 \"OK\", 1 \"Cancel\"": what a panel offers an answer.
  static std::string describe(const AlertRequest& request);

  bool present(const AlertRequest& request,
               std::function<void(const AlertAnswer&)> completion) override;
  NoticeId showNotice(const std::string& title, const std::string& message) override;
  void dismissNotice(NoticeId notice) override;

 private:
  void answerWhenShown(std::weak_ptr<LinuxAlertPanel> panel, ScriptedAnswer answer);
  static std::optional<std::size_t> buttonFor(const AlertRequest& request,
                                              const std::string& button);

  std::shared_ptr<LinuxAlertPresenter> presenter_;
  std::deque<ScriptedAnswer> answers_;
  std::function<void(const std::string&)> report_;
  std::list<GLibSource> waits_;
};

}  // namespace tvl
