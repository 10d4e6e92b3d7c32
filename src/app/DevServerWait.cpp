/*
 * Tries to connect to a URL over and over with GIO's asynchronous client, starting in the
 * constructor. Each failed try sets a timer for the next, and the first success calls ready and
 * ends the chain. Destroying the object cancels a try in progress, whose callback then returns
 * before it touches the object.
 */
#include "app/DevServerWait.h"

#include "platform/MainThread.h"

namespace tvl {

namespace {
constexpr std::chrono::milliseconds kRetry{250};
}  // namespace

DevServerWait::DevServerWait(std::string url, std::function<void()> waiting,
                             std::function<void()> ready)
    : url_(std::move(url)),
      waiting_(std::move(waiting)),
      ready_(std::move(ready)),
      client_(GRef<GSocketClient>::adopt(g_socket_client_new())),
      cancellable_(GRef<GCancellable>::adopt(g_cancellable_new())) {
  TVL_ASSERT_MAIN_THREAD();
  connect();
}

DevServerWait::~DevServerWait() { g_cancellable_cancel(cancellable_.get()); }

void DevServerWait::connect() {
  // Used only when the URL names no port itself.
  guint16 port = url_.starts_with("https:") ? 443 : 80;
  g_socket_client_connect_to_uri_async(client_.get(), url_.c_str(), port, cancellable_.get(),
                                       &DevServerWait::connected, this);
}

void DevServerWait::connected(GObject* client, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  auto connection = GRef<GSocketConnection>::adopt(
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, &raw));
  GErrorPtr error(raw);
  // A cancelled try is one whose waiter has gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<DevServerWait*>(data);
  if (connection) {
    // Moved to a local first, so the callback may destroy this object while it runs; nothing here
    // uses self afterwards.
    if (auto ready = std::move(self->ready_)) ready();
    return;
  }
  if (auto waiting = std::move(self->waiting_)) waiting();
  self->retry_ = GLibSource::timeout(kRetry, [self] {
    self->connect();
    return false;
  });
}

}  // namespace tvl
