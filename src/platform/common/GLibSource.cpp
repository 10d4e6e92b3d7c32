/*
 * Wraps a GLib source so that its attachment to the default main context ends with its C++ handle.
 * Each factory makes a different kind of source and passes it to the one constructor, which
 * installs the callback and attaches it. The context and the handle then hold separate references,
 * so letting go of the handle's reference alone stops nothing; cancel() must destroy the source.
 */
#include "GLibSource.h"

#include <glib-unix.h>

namespace tvl {

GLibSource::GLibSource(GSource* source, Callback callback)
    : source_(GRef<GSource>::adopt(source)) {
  g_source_set_callback(
      source,
      [](gpointer data) {
        return gboolean((*static_cast<Callback*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE);
      },
      new Callback(std::move(callback)), [](gpointer data) { delete static_cast<Callback*>(data); });
  g_source_attach(source, nullptr);
}

GLibSource GLibSource::timeout(std::chrono::milliseconds interval, Callback callback) {
  return GLibSource(g_timeout_source_new(guint(interval.count())), std::move(callback));
}

GLibSource GLibSource::timeoutSeconds(unsigned seconds, Callback callback) {
  return GLibSource(g_timeout_source_new_seconds(seconds), std::move(callback));
}

GLibSource GLibSource::idle(Callback callback, int priority) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  return GLibSource(source, std::move(callback));
}

GLibSource GLibSource::unixSignal(int signal, Callback callback) {
  return GLibSource(g_unix_signal_source_new(signal), std::move(callback));
}

void GLibSource::runSoon(std::function<void()> task, int priority) {
  // The source is attached, so the main context keeps it after the handle has gone.
  idle([task = std::move(task)] {
    task();
    // Removes the source after one run, which also frees the task.
    return false;
  }, priority).source_.reset();
}

GLibSource& GLibSource::operator=(GLibSource&& other) noexcept {
  if (this != &other) {
    // Moving the reference alone would leave the old source attached and still firing.
    cancel();
    source_ = std::move(other.source_);
  }
  return *this;
}

// A running callback keeps what it captured until it returns: GLib holds its data meanwhile.
void GLibSource::cancel() {
  if (!source_) return;
  g_source_destroy(source_.get());
  source_.reset();
}

// A callback that returned false leaves a destroyed source behind a handle that is still set.
bool GLibSource::active() const { return source_ && !g_source_is_destroyed(source_.get()); }

}  // namespace tvl
