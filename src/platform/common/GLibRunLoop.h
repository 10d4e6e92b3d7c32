#pragma once

#include <glib.h>

#include <map>
#include <mutex>
#include <thread>

#include "GRef.h"
#include "platform/RunLoop.h"

namespace tvl {

// The main loop of the GLib main context of the thread that builds it.
class GLibRunLoop : public RunLoop {
 public:
  GLibRunLoop();
  ~GLibRunLoop() override;

  void post(Task task) override;
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId timer) override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }
  double now() const override;

  GMainContext* context() const { return context_.get(); }

 private:
  struct Timer;
  static gboolean fire(gpointer data);

  GRef<GMainContext> context_;
  std::thread::id mainThread_;
  std::mutex mutex_;
  std::map<TimerId, GRef<GSource>> timers_;
  TimerId nextTimer_ = 1;
};

}  // namespace tvl
