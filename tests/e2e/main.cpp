#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "app/HeadlessDisplay.h"
#include "LinuxWebViewFactory.h"

// Listing the tests needs no display; running them starts a private one when none is set.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  std::unique_ptr<tvl::HeadlessDisplay> display;
  if (tvl::HeadlessDisplay::needed()) {
    std::string error;
    display = tvl::HeadlessDisplay::start(false, error);
    if (!display) {
      std::fprintf(stderr, "no display: %s\n", error.c_str());
      return 1;
    }
  }
  // The tests' sites are served as app://, whose media the pages play.
  tvl::LinuxWebViewFactory::allowMediaScheme("app");
  gtk_init();
  return RUN_ALL_TESTS();
}
