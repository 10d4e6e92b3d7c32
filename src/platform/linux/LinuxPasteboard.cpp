/*
 * Puts text on the display's clipboard and reads back text that this process put there. Without a
 * display, writing does nothing and reading yields no text.
 */
#include "LinuxPasteboard.h"

#include <gtk/gtk.h>

#include <optional>

#include "platform/MainThread.h"

namespace tvl {

namespace {

// The last test is a prefix match, so "text/html" counts as text too and goes on the clipboard as
// its plain source.
bool isTextType(const std::string& type) {
  return type == "public.utf8-plain-text" || type == "public.plain-text" ||
         type == "public.text" || type.rfind("text/", 0) == 0;
}

}  // namespace

void LinuxPasteboard::setValue(const std::string& value, const std::string& type) {
  TVL_ASSERT_MAIN_THREAD();
  auto* display = gdk_display_get_default();
  if (!display || !isTextType(type)) return;
  gdk_clipboard_set_text(gdk_display_get_clipboard(display), value.c_str());
}

std::optional<std::string> LinuxPasteboard::localText() {
  auto* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  // GDK returns a content provider only while this process owns the clipboard; text from another
  // application gives null here.
  auto* content = gdk_clipboard_get_content(gdk_display_get_clipboard(display));
  if (!content) return std::nullopt;
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  std::optional<std::string> text;
  if (gdk_content_provider_get_value(content, &value, nullptr) && g_value_get_string(&value))
    text = g_value_get_string(&value);
  g_value_unset(&value);
  return text;
}

}  // namespace tvl
