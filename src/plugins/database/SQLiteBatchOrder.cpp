/*
 * Keeps a queue of work per database and drains each through one run at a time, so add submits a
 * run only when none is going.
 */
#include "plugins/database/SQLiteBatchOrder.h"

namespace tvl {

bool SQLiteBatchOrder::add(const std::string& database, const std::optional<Part>& part,
                           Work work, const Submit& submit) {
  {
    std::lock_guard lock(mutex_);
    Line& line = lines_[database];
    if (part && !takes(line, *part)) return false;
    line.waiting.push_back(std::move(work));
    if (line.running) return true;
    line.running = true;
  }
  // Outside the lock, since a submit that ran its task at once would lock the mutex again in run.
  submit([self = shared_from_this(), database] { self->run(database); });
  return true;
}

bool SQLiteBatchOrder::takes(Line& line, const Part& part) {
  if (part.index == 0) {
    line.partedBatch = part.batch;
  } else if (line.partedBatch != part.batch || line.nextPart != part.index) {
    // The rest of the batch is refused too.
    line.partedBatch = part.batch;
    // After parts 0 and 1, part 3 finds 2 expected and sets -1, which no later index matches until
    // a part 0 starts afresh.
    line.nextPart = -1;
    return false;
  }
  line.nextPart = part.index + 1;
  return true;
}

void SQLiteBatchOrder::run(const std::string& database) {
  for (;;) {
    Work next;
    {
      std::lock_guard lock(mutex_);
      // Always found: only run erases a line, and the running flag keeps a database to one run.
      auto line = lines_.find(database);
      if (line->second.waiting.empty()) {
        line->second.running = false;
        // A line that waits for no part is made again when needed.
        if (line->second.partedBatch.empty()) lines_.erase(line);
        return;
      }
      next = std::move(line->second.waiting.front());
      line->second.waiting.pop_front();
    }
    next();
  }
}

}  // namespace tvl
