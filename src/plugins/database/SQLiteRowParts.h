#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tvl {

// Hands the rows of a long statement to the page in parts while the statement is still read,
// so that the page parses one part while the next is read. A part is the JSON text
// {"statement": index in the batch, "rows": [...]}; the statement's entry in the batch answer
// holds the rows read after its last part, and an entry that is an error makes the page drop
// the statement's parts.
class SQLiteRowParts {
 public:
  static constexpr std::size_t kPartSize = 1 << 20;
  using Send = std::function<void(std::string part)>;

  explicit SQLiteRowParts(Send send) : send_(std::move(send)) {}

  void beginStatement(std::size_t index) { statement_ = index; }
  // When the rows written to `out` from `rowsStart` on make a part, sends them and removes them.
  void sendIfFull(std::string& out, std::size_t rowsStart);

 private:
  Send send_;
  std::size_t statement_ = 0;
};

}  // namespace tvl
