/*
 * Moves accumulated row text out of the answer buffer into separately sent parts.
 */
#include "plugins/database/SQLiteRowParts.h"

#include <string_view>

namespace tvl {

void SQLiteRowParts::sendIfFull(std::string& out, std::size_t rowsStart) {
  if (out.size() - rowsStart < kPartSize) return;
  std::string part = "{\"statement\":" + std::to_string(statement_) + ",\"rows\":[";
  part.append(std::string_view(out).substr(rowsStart));
  part += "]}";
  // Text before rowsStart stays, so the next rows land at the same offset.
  out.resize(rowsStart);
  send_(std::move(part));
}

}  // namespace tvl
