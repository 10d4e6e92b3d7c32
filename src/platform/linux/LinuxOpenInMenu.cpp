/*
 * Shows GTK's application chooser for a file and launches what the user picks. present() builds a
 * Menu and hands it to menus_, which owns it while the dialog is open. The dialog's response
 * drives the rest: an accepted choice is announced and launched, then, whatever the response, the
 * dialog closes, the dismissal is told and the Menu is released.
 */
#include "LinuxOpenInMenu.h"

#include "LinuxHandles.h"
#include "platform/MainThread.h"

namespace tvl {

// One open chooser, which closes with the menu when the application quits.
class LinuxOpenInMenu::Menu {
 public:
  Menu(LinuxOpenInMenu& owner, const OpenInRequest& request, Delegate delegate)
      : owner_(owner),
        delegate_(std::move(delegate)),
        file_(GRef<GFile>::adopt(g_file_new_for_uri(request.fileURL.c_str()))),
        dialog_(GRef<GtkWidget>::retain(gtk_app_chooser_dialog_new(
            owner.window_ ? owner.window_() : nullptr, GTK_DIALOG_MODAL, file_.get()))) {
    response_ = connectSignal<void, gint>(dialog_.get(), "response",
                                          [this](gint response) { responded(response); });
    gtk_window_present(GTK_WINDOW(dialog_.get()));
  }
  // A menu still open when the application quits closes here; a closed one is left as it is.
  ~Menu() {
    // Disconnected first, so that no response can reach an object on its way out.
    response_.disconnect();
    gtk_window_destroy(GTK_WINDOW(dialog_.get()));
  }

 private:
  void responded(int response) {
    if (response == GTK_RESPONSE_OK) {
      auto application = GRef<GAppInfo>::adopt(
          gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog_.get())));
      if (application) {
        // An application may have no id; its name stands in for it then.
        const char* id = g_app_info_get_id(application.get());
        if (delegate_.willBeginSendingToApplication)
          delegate_.willBeginSendingToApplication(id ? id : g_app_info_get_name(application.get()));
        launch(application.get());
      }
    }
    gtk_window_destroy(GTK_WINDOW(dialog_.get()));
    if (delegate_.didDismissOpenInMenu) delegate_.didDismissOpenInMenu();
    // Comes last because it gives up the owner's hold on this object; no member may be touched
    // after it.
    owner_.menus_.release(this);
  }

  void launch(GAppInfo* application) {
    // A list of one on the stack is enough, as the launch only reads it.
    GList files{file_.get(), nullptr, nullptr};
    GError* error = nullptr;
    g_app_info_launch(application, &files, nullptr, &error);
    GErrorPtr owned(error);
  }

  LinuxOpenInMenu& owner_;
  Delegate delegate_;
  GRef<GFile> file_;
  // A reference of our own beside GTK's, so the pointer is still valid when the destructor
  // destroys a window that responded() has already destroyed.
  GRef<GtkWidget> dialog_;
  SignalConnection response_;
};

LinuxOpenInMenu::LinuxOpenInMenu(std::function<GtkWindow*()> window) : window_(std::move(window)) {}

LinuxOpenInMenu::~LinuxOpenInMenu() = default;

void LinuxOpenInMenu::present(const OpenInRequest& request, Delegate delegate) {
  TVL_ASSERT_MAIN_THREAD();
  menus_.add(std::make_shared<Menu>(*this, request, std::move(delegate)));
}

}  // namespace tvl
