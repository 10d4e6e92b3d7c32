#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tvl {

// Runs the batches of one database one after another, in the order they came, on the shared
// background queue; those of different databases run side by side. The page's module sends a
// long batch in parts, so that the host runs one part while the page writes the next: a part is
// taken only after the one before it, so that a batch cut short (a part the bridge refused)
// runs none of its later parts, its COMMIT among them.
class SQLiteBatchOrder : public std::enable_shared_from_this<SQLiteBatchOrder> {
 public:
  using Work = std::function<void()>;
  using Submit = std::function<void(Work)>;
  // Part `index` (from 0) of the batch the page calls `batch`.
  struct Part {
    std::string batch;
    std::int64_t index = 0;
  };

  // Queues `work` behind the database's earlier ones, starting their run through `submit` when
  // none is running; false, with nothing queued, for a part whose predecessor was not taken.
  bool add(const std::string& database, const std::optional<Part>& part, Work work,
           const Submit& submit);

 private:
  struct Line {
    std::deque<Work> waiting;
    bool running = false;
    std::string partedBatch;     // the batch whose parts are coming
    std::int64_t nextPart = -1;  // the part it takes next; -1 once it refused one
  };

  static bool takes(Line& line, const Part& part);
  void run(const std::string& database);

  std::mutex mutex_;
  std::map<std::string, Line> lines_;
};

}  // namespace tvl
