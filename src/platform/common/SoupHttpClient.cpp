/*
 * Sends one HTTP request and blocks the calling thread until the answer, an error or the time-out.
 * After checking the address, send builds a message and hands it to a Transfer, which starts
 * libsoup's asynchronous call and turns a private main context until the callback has stored the
 * body or the error. The time-out is a timer in that same context that cancels the call, so a late
 * request also ends through the callback.
 */
#include "SoupHttpClient.h"

#include <libsoup/soup.h>

#include <algorithm>

#include "GOwned.h"
#include "GRef.h"
#include "platform/Text.h"

namespace tvl {

namespace {

// A transfer runs on the calling thread, in a main context of its own, so that any thread
// may send and the time-out covers the whole exchange.
struct Transfer {
  GRef<GMainContext> context = GRef<GMainContext>::adopt(g_main_context_new());
  // Cancelled by the timer alone, so send can also read it as the mark of a time-out.
  GRef<GCancellable> cancellable = GRef<GCancellable>::adopt(g_cancellable_new());
  GRef<GBytes> body;
  GErrorPtr error;
  // A plain bool is enough: the callback runs on the thread that waits for it, inside run's loop.
  bool done = false;

  static void finished(GObject* session, GAsyncResult* result, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    GError* raw = nullptr;
    transfer->body =
        GRef<GBytes>::adopt(soup_session_send_and_read_finish(SOUP_SESSION(session), result, &raw));
    transfer->error.reset(raw);
    transfer->done = true;
  }

  static gboolean expired(gpointer data) {
    g_cancellable_cancel(static_cast<GCancellable*>(data));
    return G_SOURCE_REMOVE;
  }

  void run(SoupMessage* message, double timeoutSeconds) {
    // Pushed before the session exists, because GIO delivers asynchronous results to the context
    // that is the thread's default when the call starts.
    g_main_context_push_thread_default(context.get());
    {
      auto session = GRef<SoupSession>::adopt(soup_session_new());
      // 1.5 seconds become 1500; a negative time-out becomes 0, and a huge one stops at the
      // largest guint rather than overflowing the conversion.
      double milliseconds = std::clamp(timeoutSeconds * 1000, 0.0, double(G_MAXUINT));
      auto timer = GRef<GSource>::adopt(g_timeout_source_new(guint(milliseconds)));
      g_source_set_callback(timer.get(), expired, cancellable.get(), nullptr);
      g_source_attach(timer.get(), context.get());
      soup_session_send_and_read_async(session.get(), message, G_PRIORITY_DEFAULT,
                                       cancellable.get(), finished, this);
      while (!done) g_main_context_iteration(context.get(), TRUE);
      // The timer holds a bare pointer to the cancellable, so it is taken off the context before
      // the Transfer can go.
      g_source_destroy(timer.get());
    }
    g_main_context_pop_thread_default(context.get());
  }
};

// The headers of the final answer, names in lower case.
void readHeaders(SoupMessage* message, std::map<std::string, std::string>& headers) {
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
  const char* name = nullptr;
  const char* value = nullptr;
  // A header name that occurs twice keeps its last value, since each assignment replaces the one
  // before.
  while (soup_message_headers_iter_next(&iter, &name, &value))
    headers[asciiLowercase(name)] = value;
}

// Only web addresses: a page must not make the host read local files through this.
bool isWebAddress(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool web = g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
  return web && host && *host;
}

}  // namespace

HttpResponse SoupHttpClient::send(const HttpRequest& request) {
  HttpResponse response;
  auto uri = GOwned<GUri, g_uri_unref>(
      g_uri_parse(request.url.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr));
  if (!uri || !isWebAddress(uri.get())) {
    response.error = "not a web address: " + request.url;
    return response;
  }
  auto message =
      GRef<SoupMessage>::adopt(soup_message_new_from_uri(request.method.c_str(), uri.get()));
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  if (request.ignoreCache) {
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    soup_message_headers_append(headers, "Pragma", "no-cache");
  }
  Transfer transfer;
  transfer.run(message.get(), request.timeoutSeconds);
  if (transfer.error) {
    response.error = g_cancellable_is_cancelled(transfer.cancellable.get())
                         ? "no answer before the time-out"
                         : transfer.error->message;
    return response;
  }
  // A status such as 404 is an answer, not an error: it arrives here with its headers and body.
  response.statusCode = int(soup_message_get_status(message.get()));
  readHeaders(message.get(), response.headers);
  gsize size = 0;
  auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(transfer.body.get(), &size));
  if (data) response.body.assign(data, data + size);
  return response;
}

}  // namespace tvl
