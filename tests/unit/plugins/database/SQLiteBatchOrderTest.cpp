#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "plugins/database/SQLiteBatchOrder.h"

namespace tvl {
namespace {

// A background queue that runs what it was given only when the test says so.
struct HeldQueue {
  std::deque<SQLiteBatchOrder::Work> tasks;
  SQLiteBatchOrder::Submit submit() {
    return [this](SQLiteBatchOrder::Work work) { tasks.push_back(std::move(work)); };
  }
  void runAll() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
};

TEST(SQLiteBatchOrder, RunsEachDatabasesBatchesOneAfterAnotherInTheOrderTheyCame) {
  auto order = std::make_shared<SQLiteBatchOrder>();
  HeldQueue queue;
  std::vector<std::string> ran;
  auto batch = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  ASSERT_TRUE(order->add("a", {}, [&] {
    ran.push_back("a1");
    // Added while the database's line runs: it runs next on that line, not beside it.
    order->add("a", {}, batch("a3"), queue.submit());
  }, queue.submit()));
  order->add("a", {}, batch("a2"), queue.submit());
  order->add("b", {}, batch("b1"), queue.submit());
  EXPECT_EQ(queue.tasks.size(), 2u);  // one run per database
  queue.runAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "a3", "b1"}));
  // An idle line starts again.
  order->add("a", {}, batch("a4"), queue.submit());
  EXPECT_EQ(queue.tasks.size(), 1u);
  queue.runAll();
  EXPECT_EQ(ran.back(), "a4");
}

TEST(SQLiteBatchOrder, TakesAPartOnlyAfterTheOneBeforeIt) {
  auto order = std::make_shared<SQLiteBatchOrder>();
  HeldQueue queue;
  int ran = 0;
  auto add = [&](const std::string& database, const std::string& batch, std::int64_t index) {
    return order->add(database, SQLiteBatchOrder::Part{batch, index}, [&] { ++ran; },
                      queue.submit());
  };
  EXPECT_TRUE(add("a", "x", 0));
  EXPECT_TRUE(add("a", "x", 1));
  EXPECT_TRUE(order->add("a", {}, [&] { ++ran; }, queue.submit()));  // another's batch between
  EXPECT_TRUE(add("a", "x", 2));
  EXPECT_FALSE(add("a", "x", 4));  // part 3 never came
  EXPECT_FALSE(add("a", "x", 5));  // nor does the rest run
  EXPECT_TRUE(add("b", "x", 0));   // each database has its own parts
  EXPECT_FALSE(add("a", "y", 1));  // a batch whose first part never came
  EXPECT_TRUE(add("a", "z", 0));
  EXPECT_TRUE(add("a", "z", 1));
  EXPECT_FALSE(add("a", "z", 1));  // a part twice
  queue.runAll();
  EXPECT_EQ(ran, 7);
}

}  // namespace
}  // namespace tvl
