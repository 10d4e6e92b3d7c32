#include "PageChannel.h"

#include "WebProcessMessages.h"

namespace {

void documentLoaded(WebKitWebPage* page, gpointer) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(tvl::kDocumentReadyMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

}  // namespace

void watchPage(WebKitWebPage* page) {
  g_signal_connect(page, "document-loaded", G_CALLBACK(documentLoaded), nullptr);
}
