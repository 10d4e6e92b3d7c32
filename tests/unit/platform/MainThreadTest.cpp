/*
 * Checks, in builds without NDEBUG, that evaluating a script away from the main thread ends the
 * process with a message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "SimWebView.h"
#include "VirtualRunLoop.h"

namespace tvl {
namespace {

#ifndef NDEBUG
TEST(MainThreadDeathTest, AMainThreadOperationCalledFromAnotherThreadTrips) {
  // This style runs the death test in a freshly executed process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto loop = std::make_shared<VirtualRunLoop>();
  SimWebView view(Rect{}, WebViewConfiguration{}, loop);
  view.evaluateJavaScript("a()", nullptr);
  EXPECT_DEATH(std::thread([&] { view.evaluateJavaScript("b()", nullptr); }).join(),
               "main thread only");
}
#endif

}  // namespace
}  // namespace tvl
