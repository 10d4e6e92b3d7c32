#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "GLibSource.h"
#include "LinuxHandles.h"

namespace tvl {

// Waits until a dev server takes connections: tool chains start the host and the server
// together, and the server is often the later one. Main thread only.
class DevServerWait {
 public:
  // `ready` runs once a connection to the URL's host and port succeeds; `waiting` once, when
  // the first try fails.
  DevServerWait(std::string url, std::function<void()> waiting, std::function<void()> ready);
  ~DevServerWait();
  DevServerWait(const DevServerWait&) = delete;
  DevServerWait& operator=(const DevServerWait&) = delete;

 private:
  void connect();
  static void connected(GObject* client, GAsyncResult* result, gpointer self);

  std::string url_;
  std::function<void()> waiting_;
  std::function<void()> ready_;
  GRef<GSocketClient> client_;
  GRef<GCancellable> cancellable_;
  GLibSource retry_;
};

}  // namespace tvl
