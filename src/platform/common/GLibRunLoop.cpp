/*
 * Runs posted tasks as GLib sources on the main context of the thread that builds the loop.
 * timers_ maps each pending id to its source, and mutex_ lets other threads post and cancel while
 * the loop fires.
 */
#include "GLibRunLoop.h"

#include "platform/MainThread.h"

namespace tvl {

struct GLibRunLoop::Timer {
  GLibRunLoop* loop;
  TimerId id;
  Task task;
};

GLibRunLoop::GLibRunLoop()
    : context_(GRef<GMainContext>::adopt(g_main_context_ref_thread_default())),
      mainThread_(std::this_thread::get_id()) {
  MainThread::bindToCurrentThread();
}

GLibRunLoop::~GLibRunLoop() {
  std::lock_guard lock(mutex_);
  for (const auto& [id, source] : timers_) g_source_destroy(source.get());
}

void GLibRunLoop::post(Task task) { postAfter(0, std::move(task)); }

RunLoop::TimerId GLibRunLoop::postAfter(double seconds, Task task) {
  // One source kind for both, so that tasks posted from one thread keep their order.
  auto source = GRef<GSource>::adopt(seconds > 0 ? g_timeout_source_new(guint(seconds * 1000))
                                                 : g_idle_source_new());
  // Idle sources start with a lower priority than timeouts and would otherwise wait behind them.
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  // Held until the id is in timers_: the loop thread may fire the source as soon as it is
  // attached, and fire() must find the entry to erase it.
  std::lock_guard lock(mutex_);
  TimerId id = nextTimer_++;
  auto* timer = new Timer{this, id, std::move(task)};
  g_source_set_callback(source.get(), &GLibRunLoop::fire, timer,
                        [](gpointer data) { delete static_cast<Timer*>(data); });
  g_source_attach(source.get(), context_.get());
  timers_[id] = std::move(source);
  return id;
}

gboolean GLibRunLoop::fire(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  {
    std::lock_guard lock(timer->loop->mutex_);
    timer->loop->timers_.erase(timer->id);
  }
  // The lock is released by now, so the task may itself post or cancel.
  timer->task();
  return G_SOURCE_REMOVE;
}

void GLibRunLoop::cancel(TimerId timer) {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  g_source_destroy(it->second.get());
  timers_.erase(it);
}

double GLibRunLoop::now() const { return g_get_monotonic_time() / 1e6; }

}  // namespace tvl
