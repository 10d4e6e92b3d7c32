// Commits batches in a loop until killed, writing the number of each batch whose answer was
// sent, one per line, to standard output. Arguments: the folder the application data goes in,
// and the number of the first batch.
#include <unistd.h>

#include <string>

#include "DatabaseHost.h"

using tvl::json;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  tvl::test::DatabaseHost host(true, argv[1]);
  if (host.open("durable.db").status != tvl::TVLResultStatus_OK) return 3;
  host.rows("durable.db", "CREATE TABLE IF NOT EXISTS t(batch INTEGER, item INTEGER, payload TEXT)");
  for (int batch = std::stoi(argv[2]);; ++batch) {
    json executes = json::array({{{"sql", "BEGIN"}}});
    for (int item = 0; item < 20; ++item)
      executes.push_back({{"sql", "INSERT INTO t VALUES(?, ?, ?)"},
                          {"params", json::array({batch, item, std::string(200, 'p')})}});
    executes.push_back({{"sql", "COMMIT"}});
    json entries = host.batch("durable.db", executes);
    for (const auto& entry : entries)
      if (entry["type"] != "success") return 4;
    std::string line = std::to_string(batch) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  }
}
