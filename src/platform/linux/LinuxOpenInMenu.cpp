#include "platform/linux/LinuxOpenInMenu.h"

#include <memory>

#include "platform/linux/LinuxHandles.h"

namespace tvl {

namespace {

struct Menu {
  OpenInMenu::Delegate delegate;
  GRef<GFile> file;
};

void launch(GAppInfo* application, GFile* file) {
  GList files{file, nullptr, nullptr};
  GError* error = nullptr;
  g_app_info_launch(application, &files, nullptr, &error);
  GErrorPtr owned(error);
}

void responded(GtkDialog* dialog, int response, gpointer data) {
  std::unique_ptr<Menu> menu(static_cast<Menu*>(data));
  if (response == GTK_RESPONSE_OK) {
    auto application = GRef<GAppInfo>::adopt(
        gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog)));
    if (application) {
      const char* id = g_app_info_get_id(application.get());
      if (menu->delegate.willBeginSendingToApplication)
        menu->delegate.willBeginSendingToApplication(id ? id : g_app_info_get_name(application.get()));
      launch(application.get(), menu->file.get());
    }
  }
  gtk_window_destroy(GTK_WINDOW(dialog));
  if (menu->delegate.didDismissOpenInMenu) menu->delegate.didDismissOpenInMenu();
}

}  // namespace

void LinuxOpenInMenu::present(const OpenInRequest& request, Delegate delegate) {
  auto* menu = new Menu{std::move(delegate),
                        GRef<GFile>::adopt(g_file_new_for_uri(request.fileURL.c_str()))};
  auto* dialog = gtk_app_chooser_dialog_new(window_ ? window_() : nullptr, GTK_DIALOG_MODAL,
                                            menu->file.get());
  g_signal_connect(dialog, "response", G_CALLBACK(&responded), menu);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace tvl
