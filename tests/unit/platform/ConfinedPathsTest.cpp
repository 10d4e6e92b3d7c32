#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ConfinedPaths.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

namespace fs = std::filesystem;

// What the media source and the scheme handler both rely on: a file swapped for a link out of
// the folder between the check and the read is never read through the link.
TEST(ConfinedPaths, AFileSwappedForALinkOutIsNeverOpenedThroughIt) {
  test::TestApp inside, outside;
  outside.write("secret.txt", "outside");
  fs::path race = inside.root() / "race.txt";
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    fs::path link = race.string() + ".link", file = race.string() + ".file";
    while (!stop) {
      fs::remove(link);
      symlink((outside.root() / "secret.txt").c_str(), link.c_str());
      rename(link.c_str(), race.c_str());
      std::ofstream(file) << "inside";
      rename(file.c_str(), race.c_str());
    }
  });
  ConfinedPaths folders({inside.root()});
  int leaked = 0, served = 0;
  for (int i = 0; i < 20000; ++i) {
    auto file = folders.open(race);
    if (!file) continue;
    auto bytes = file->read(0, file->size());
    std::string text(bytes.begin(), bytes.end());
    leaked += text == "outside";
    served += text == "inside";
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0);
  EXPECT_GT(served, 0);
}

}  // namespace
}  // namespace tvl
