/*
 * Adds a shortcut controller to a web view whose keys show its inspector, checking the setting at
 * each press rather than when attached.
 */
#include "LinuxInspectorShortcut.h"

#include <initializer_list>

namespace tvl {

namespace {

gboolean openInspector(GtkWidget* widget, GVariant*, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  // FALSE leaves the key unhandled, so it goes on to the page.
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) return FALSE;
  webkit_web_inspector_show(webkit_web_view_get_inspector(view));
  return TRUE;
}

}  // namespace

void LinuxInspectorShortcut::attach(WebKitWebView* view) {
  auto* controller = gtk_shortcut_controller_new();
  // Before the page sees the keys, as a browser's own shortcuts are.
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  // Managed scope lets the keys work while the focus is elsewhere in the window, not only inside
  // the web view.
  gtk_shortcut_controller_set_scope(GTK_SHORTCUT_CONTROLLER(controller), GTK_SHORTCUT_SCOPE_MANAGED);
  for (const char* keys : {"F12", "<Control><Shift>i"}) {
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(controller),
        gtk_shortcut_new(gtk_shortcut_trigger_parse_string(keys),
                         gtk_callback_action_new(openInspector, nullptr, nullptr)));
  }
  gtk_widget_add_controller(GTK_WIDGET(view), controller);
}

}  // namespace tvl
