#include "LargeTextChannel.h"

#include <gio/gunixfdlist.h>

#include "SealedFile.h"
#include "WebProcessMessages.h"

namespace {

constexpr const char* kChannelKey = "tavolin-large-text-channel";

void freeChannel(gpointer data) { delete static_cast<std::shared_ptr<LargeTextChannel>*>(data); }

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

}  // namespace

std::shared_ptr<LargeTextChannel> LargeTextChannel::of(WebKitWebPage* page) {
  auto* held = static_cast<std::shared_ptr<LargeTextChannel>*>(g_object_get_data(G_OBJECT(page), kChannelKey));
  if (held) return *held;
  auto channel = std::shared_ptr<LargeTextChannel>(new LargeTextChannel(page));
  g_object_set_data_full(G_OBJECT(page), kChannelKey, new std::shared_ptr<LargeTextChannel>(channel), freeChannel);
  return channel;
}

LargeTextChannel::LargeTextChannel(WebKitWebPage* page) { g_weak_ref_init(&page_, page); }

LargeTextChannel::~LargeTextChannel() { g_weak_ref_clear(&page_); }

LargeTextChannel::Taken LargeTextChannel::post(std::string_view name, std::string_view text,
                                               std::string_view frame, bool large) {
  if (!large && waiting_.empty()) return Taken::No;
  if (waiting_.empty() && inFlight_ < kMaxInFlight) {
    // Sent at once, the text goes from the page's bytes into its message or its file.
    send(name, text, frame);
    return Taken::Sent;
  }
  waiting_.push_back(Command{std::string(name), std::string(text), std::string(frame)});
  return Taken::Waits;
}

void LargeTextChannel::send(std::string_view name, std::string_view text, std::string_view frame) {
  int fd = filesWelcome_ ? tvl::sealedFileOf(text) : -1;
  std::string nameText(name);
  std::string frameText(frame);
  WebKitUserMessage* message = nullptr;
  if (fd >= 0) {
    // The list takes the descriptor; the message, which is floating, goes with the send.
    auto files = tvl::GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
    message = webkit_user_message_new_with_fd_list(
        tvl::kCommandMessage, g_variant_new("(ss)", nameText.c_str(), frameText.c_str()), files.get());
  } else {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
    message = webkit_user_message_new(
        tvl::kCommandMessage, g_variant_new("(ss@ay)", nameText.c_str(), frameText.c_str(), bytes));
  }
  ++inFlight_;
  sendToView(message, &LargeTextChannel::didReply);
}

void LargeTextChannel::sendToView(WebKitUserMessage* message, Reader then) {
  auto page = tvl::GRef<WebKitWebPage>::adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&page_)));
  // The message is floating until a send takes it.
  if (!page) return g_object_unref(g_object_ref_sink(message));
  struct Pending {
    std::weak_ptr<LargeTextChannel> channel;
    Reader then;
  };
  auto* pending = new Pending{weak_from_this(), then};
  webkit_web_page_send_message_to_view(
      page.get(), message, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        auto reply = tvl::GRef<WebKitUserMessage>::adopt(
            webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr));
        if (auto self = pending->channel.lock()) (self.get()->*pending->then)(reply.get());
      },
      pending);
}

void LargeTextChannel::didReply(WebKitUserMessage* reply) {
  --inFlight_;
  takeWordOnFiles(reply);
  sendWaiting();
}

void LargeTextChannel::takeWordOnFiles(WebKitUserMessage* reply) {
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean welcome = TRUE;
    g_variant_get(parameters, "(b)", &welcome);
    filesWelcome_ = welcome;
  }
}

void LargeTextChannel::sendWaiting() {
  while (!waiting_.empty() && inFlight_ < kMaxInFlight) {
    Command next = std::move(waiting_.front());
    waiting_.pop_front();
    send(next.name, next.text, next.frame);
  }
}

guint64 LargeTextChannel::documentDidStart(WebKitFrame* frame) {
  mainFrame_ = tvl::GRef<WebKitFrame>::retain(frame);
  ++document_;
  sendToView(webkit_user_message_new(tvl::kDocumentMessage, g_variant_new("(t)", document_)),
             &LargeTextChannel::takeWordOnFiles);
  return document_;
}

void LargeTextChannel::receiveValue(WebKitUserMessage* message) {
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!files || !parameters || g_unix_fd_list_get_length(files) != 1 ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)")))
    return;
  guint64 number = 0;
  guint64 document = 0;
  g_variant_get(parameters, "(tt)", &number, &document);
  tvl::MappedText text(g_unix_fd_list_get(files, 0, nullptr));
  if (!text.text() || !mainFrame_ || document != document_) return;
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context(mainFrame_.get()));
  auto value = Value::adopt(jsc_value_new_from_json(context.get(), text.text()));
  auto take = takeValueFunction(context.get());
  if (!value || !take) return;
  auto stored = Value::adopt(jsc_value_object_invoke_method(
      take.get(), "put", G_TYPE_DOUBLE, double(number), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
}
