#include "platform/linux/LinuxAlertPresenter.h"

#include <charconv>

#include "platform/common/GLibSource.h"
#include "platform/linux/LinuxHandles.h"

namespace tvl {

namespace {
constexpr std::chrono::milliseconds kScriptedAnswerDelay{100};
}

std::deque<ScriptedAnswer> ScriptedAnswer::parseList(const std::string& list) {
  std::deque<ScriptedAnswer> answers;
  std::size_t start = 0;
  while (start <= list.size()) {
    auto end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (!entry.empty()) {
      ScriptedAnswer answer;
      auto equals = entry.find('=');
      answer.button = entry.substr(0, equals);
      if (equals != std::string::npos) answer.text = entry.substr(equals + 1);
      answers.push_back(std::move(answer));
    }
    start = end + 1;
  }
  return answers;
}

class LinuxAlertPresenter::Panel {
 public:
  Panel(LinuxAlertPresenter& owner, GtkWindow* parent, const AlertRequest& request,
        std::function<void(const AlertAnswer&)> completion, std::optional<ScriptedAnswer> scripted)
      : owner_(owner), request_(request), completion_(std::move(completion)),
        scripted_(std::move(scripted)) {
    window_ = GRef<GtkWidget>::retain(gtk_window_new());
    auto* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, request.title.c_str());
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    if (parent) gtk_window_set_transient_for(window, parent);
    gtk_window_set_child(window, content());
    closeOnEscape();
    // A panel closed without a button answers too, so that the page never waits forever; the
    // panel goes through `finish` like any other.
    connections_.push_back(connectSignal<gboolean>(window_.get(), "close-request", [this] {
      answer(std::nullopt);
      return TRUE;
    }));
    gtk_window_present(window);
    if (scripted_) scheduleAnswer();
  }
  ~Panel() {
    timer_.cancel();
    connections_.clear();
    gtk_window_destroy(GTK_WINDOW(window_.get()));
  }

 private:
  GtkWidget* content() {
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    for (auto margin : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom,
                        &gtk_widget_set_margin_start, &gtk_widget_set_margin_end})
      margin(box, 18);
    if (!request_.title.empty()) {
      auto* title = gtk_label_new(request_.title.c_str());
      gtk_widget_add_css_class(title, "title-4");
      gtk_box_append(GTK_BOX(box), title);
    }
    auto* message = gtk_label_new(request_.message.c_str());
    gtk_label_set_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(message), 50);
    gtk_box_append(GTK_BOX(box), message);
    if (request_.textFieldText) {
      entry_ = gtk_entry_new();
      gtk_editable_set_text(GTK_EDITABLE(entry_), request_.textFieldText->c_str());
      gtk_box_append(GTK_BOX(box), entry_);
    }
    auto* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    for (std::size_t index = 0; index < request_.buttons.size(); ++index) {
      auto* button = gtk_button_new_with_label(request_.buttons[index].c_str());
      buttons_.push_back(button);
      connections_.push_back(
          connectSignal<void>(button, "clicked", [this, index] { answer(index); }));
      gtk_box_append(GTK_BOX(buttons), button);
    }
    gtk_box_append(GTK_BOX(box), buttons);
    return box;
  }

  void closeOnEscape() {
    auto* controller = gtk_shortcut_controller_new();
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(controller),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                         gtk_named_action_new("window.close")));
    gtk_widget_add_controller(window_.get(), controller);
  }

  // Waits until the panel is on screen, then a moment more, as a person would.
  void scheduleAnswer() {
    timer_ = GLibSource::timeout(kScriptedAnswerDelay, [this] {
      if (!gtk_widget_get_mapped(window_.get())) return true;
      if (!seenMapped_) {
        seenMapped_ = true;
        return true;
      }
      answerScripted();
      return false;
    });
  }

  void answerScripted() {
    std::size_t index = request_.buttons.size();
    for (std::size_t i = 0; i < request_.buttons.size(); ++i) {
      if (request_.buttons[i] == scripted_->button) index = i;
    }
    if (index == request_.buttons.size()) {
      std::size_t number = 0;
      const auto& text = scripted_->button;
      if (std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc())
        index = number;
    }
    if (index >= buttons_.size()) return;  // no such button: a person answers
    if (entry_ && scripted_->text) gtk_editable_set_text(GTK_EDITABLE(entry_), scripted_->text->c_str());
    // A real click, so that the panel's own button handler answers.
    g_signal_emit_by_name(buttons_[index], "clicked");
  }

  void answer(std::optional<std::size_t> index) {
    AlertAnswer answer{index, entry_ ? gtk_editable_get_text(GTK_EDITABLE(entry_)) : ""};
    auto completion = std::move(completion_);
    // The completion runs before the panel goes, as the page expects.
    if (completion) completion(answer);
    owner_.panels_.release(this);
  }

  LinuxAlertPresenter& owner_;
  AlertRequest request_;
  std::function<void(const AlertAnswer&)> completion_;
  std::optional<ScriptedAnswer> scripted_;
  GRef<GtkWidget> window_;
  GtkWidget* entry_ = nullptr;
  std::vector<GtkWidget*> buttons_;
  std::vector<SignalConnection> connections_;
  GLibSource timer_;
  bool seenMapped_ = false;
};

LinuxAlertPresenter::LinuxAlertPresenter(std::function<GtkWindow*()> parentWindow,
                                         std::deque<ScriptedAnswer> answers)
    : parentWindow_(std::move(parentWindow)), answers_(std::move(answers)) {}

LinuxAlertPresenter::~LinuxAlertPresenter() = default;

bool LinuxAlertPresenter::present(const AlertRequest& request,
                                  std::function<void(const AlertAnswer&)> completion) {
  GtkWindow* parent = parentWindow_ ? parentWindow_() : nullptr;
  if (!parent) return false;
  std::optional<ScriptedAnswer> scripted;
  if (!answers_.empty()) {
    scripted = answers_.front();
    answers_.pop_front();
  }
  panels_.add(
      std::make_shared<Panel>(*this, parent, request, std::move(completion), std::move(scripted)));
  return true;
}

}  // namespace tvl
