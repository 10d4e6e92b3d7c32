#include "PageChannel.h"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "GRef.h"
#include "WebProcessMessages.h"

namespace {

void documentLoaded(WebKitWebPage* page, gpointer) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(tvl::kDocumentReadyMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

constexpr const char* kMainFrameKey = "tavolin-main-frame";

using Value = tvl::GRef<JSCValue>;

// The document's function that takes a value by number, once.
Value takeValueFunction(JSCContext* context) {
  auto take = Value::adopt(jsc_context_get_value(context, tvl::kTakeValueFunction));
  if (jsc_value_is_function(take.get())) return take;
  std::string source = std::string("(() => { const values = new Map(); const take = (n) => { const v = values.get(n); "
                                   "values.delete(n); return v; }; take.put = (n, v) => { values.set(n, v); }; "
                                   "Object.defineProperty(globalThis, '") +
                       tvl::kTakeValueFunction + "', {value: take}); return take; })()";
  return Value::adopt(jsc_context_evaluate(context, source.c_str(), gssize(source.size())));
}

// Parses the value's text, read from its memory file, into the main frame's document, where the
// next script of the host takes it.
void receiveValue(WebKitWebPage* page, WebKitUserMessage* message) {
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!files || !parameters || g_unix_fd_list_get_length(files) != 1) return;
  guint64 number = 0;
  g_variant_get(parameters, "(t)", &number);
  int fd = g_unix_fd_list_get(files, 0, nullptr);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size < 1) {
    if (fd >= 0) close(fd);
    return;
  }
  auto size = std::size_t(status.st_size);
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  auto* frame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrameKey));
  if (!frame) {
    munmap(text, size);
    return;
  }
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context(frame));
  // The text ends in a NUL, which the file's seals keep there.
  auto value = Value::adopt(static_cast<const char*>(text)[size - 1] == '\0'
                                ? jsc_value_new_from_json(context.get(), static_cast<const char*>(text))
                                : nullptr);
  munmap(text, size);
  auto take = takeValueFunction(context.get());
  if (!value || !take) return;
  auto stored = Value::adopt(jsc_value_object_invoke_method(
      take.get(), "put", G_TYPE_DOUBLE, double(number), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
}

gboolean userMessageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), tvl::kValueMessage) != 0) return FALSE;
  receiveValue(page, message);
  return TRUE;
}

}  // namespace

void watchFrame(WebKitWebPage* page, WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // The page hands out its main frame no more; the frame of its newest document is kept.
  g_object_set_data_full(G_OBJECT(page), kMainFrameKey, g_object_ref(frame), g_object_unref);
}

void watchPage(WebKitWebPage* page) {
  g_signal_connect(page, "document-loaded", G_CALLBACK(documentLoaded), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(userMessageReceived), nullptr);
}
