/*
 * Shows one alert as a modal window and reports how it ended. The constructor builds the widgets
 * from its copy of the request and presents the window. A button's click, Escape and the window's
 * close button all lead to answer(), which passes on the button and the field's text, then tells
 * the owner that the panel is done. The window is taken down by the destructor, not by GTK's close
 * handling.
 */
#include "LinuxAlertPanel.h"

namespace tvl {

LinuxAlertPanel::LinuxAlertPanel(GtkWindow* parent, const AlertRequest& request,
                                 std::function<void(const AlertAnswer&)> completion,
                                 std::function<void(const LinuxAlertPanel*)> closed)
    : request_(request),
      completion_(std::move(completion)),
      closed_(std::move(closed)),
      window_(GRef<GtkWidget>::retain(gtk_window_new())) {
  auto* window = GTK_WINDOW(window_.get());
  gtk_window_set_title(window, request.title.c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  if (parent) gtk_window_set_transient_for(window, parent);
  gtk_window_set_child(window, content());
  closeOnEscape();
  // A panel closed without a button answers too, so that the page never waits forever.
  connections_.push_back(connectSignal<gboolean>(window_.get(), "close-request", [this] {
    answer(std::nullopt);
    // TRUE keeps GTK from destroying the window itself.
    return TRUE;
  }));
  gtk_window_present(window);
}

LinuxAlertPanel::~LinuxAlertPanel() {
  // The handlers capture this, so they are disconnected before the window is destroyed.
  connections_.clear();
  gtk_window_destroy(GTK_WINDOW(window_.get()));
}

bool LinuxAlertPanel::isOnScreen() const { return gtk_widget_get_mapped(window_.get()); }

// An index past the last button is ignored. The text is set before the click because answer()
// reads the field while the click runs.
void LinuxAlertPanel::press(std::size_t button, const std::optional<std::string>& text) {
  if (button >= buttons_.size()) return;
  if (entry_ && text) gtk_editable_set_text(GTK_EDITABLE(entry_), text->c_str());
  // A real click, so that the button's own handler answers.
  g_signal_emit_by_name(buttons_[button], "clicked");
}

GtkWidget* LinuxAlertPanel::content() {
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
    // Buttons are kept in request order, so the captured index is also the request's index: with
    // two buttons, the second answers 1.
    buttons_.push_back(button);
    connections_.push_back(connectSignal<void>(button, "clicked", [this, index] { answer(index); }));
    gtk_box_append(GTK_BOX(buttons), button);
  }
  gtk_box_append(GTK_BOX(box), buttons);
  return box;
}

// window.close is GTK's built-in action; it raises close-request, so Escape takes the same path as
// the close button.
void LinuxAlertPanel::closeOnEscape() {
  auto* controller = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(controller),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_named_action_new("window.close")));
  gtk_widget_add_controller(window_.get(), controller);
}

void LinuxAlertPanel::answer(std::optional<std::size_t> button) {
  AlertAnswer answer{button, entry_ ? gtk_editable_get_text(GTK_EDITABLE(entry_)) : ""};
  auto completion = std::move(completion_);
  // The completion runs before the panel goes, as the page expects.
  if (completion) completion(answer);
  // This comes last because the owner may drop the panel here; no member may be touched
  // afterwards.
  if (closed_) closed_(this);
}

}  // namespace tvl
