/*
 * Checks a handle that connects a C++ callback to a GObject signal and disconnects when it goes.
 * The tests drive it through the "activate" signal of a simple action, which passes one GVariant
 * pointer and returns nothing.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "GRef.h"
#include "SignalConnection.h"

namespace tvl {
namespace {

// Adopting takes over the reference that g_simple_action_new returns. The action is made without a
// parameter type, which is why activate passes null.
GRef<GSimpleAction> newAction() {
  return GRef<GSimpleAction>::adopt(g_simple_action_new("go", nullptr));
}

void activate(const GRef<GSimpleAction>& action) {
  g_action_activate(G_ACTION(action.get()), nullptr);
}

TEST(SignalConnection, RunsTheHandlerUntilItGoes) {
  auto action = newAction();
  int runs = 0;
  {
    auto connection =
        connectSignal<void, GVariant*>(action.get(), "activate", [&](GVariant*) { ++runs; });
    activate(action);
    auto moved = std::move(connection);
    activate(action);
  }
  // The moved handle ended with the scope, so this third activation adds nothing to the two
  // counted runs.
  activate(action);
  EXPECT_EQ(runs, 2);
}

TEST(SignalConnection, OutlivesItsObject) {
  auto action = newAction();
  auto connection = connectSignal<void, GVariant*>(action.get(), "activate", [](GVariant*) {});
  action.reset();
  connection.disconnect();  // the object is gone: nothing to disconnect, nothing touched
}

TEST(SignalConnectionDeathTest, DebugBuildsRefuseAHandlerThatDoesNotFitTheSignal) {
#ifdef NDEBUG
  // The skip returns from the test, so the mismatched connections below are not attempted in such
  // builds.
  GTEST_SKIP() << "the signature check is in debug builds";
#endif
  auto action = newAction();
  // Each attempt in parentheses: the commas of the template arguments would split the macro's.
  EXPECT_DEATH(((void)connectSignal<void>(action.get(), "activate", [] {})),
               "takes 0 parameters, the signal passes 1");
  EXPECT_DEATH(((void)connectSignal<void, gint>(action.get(), "activate", [](gint) {})),
               "parameter 1 of the handler of GSimpleAction::activate cannot take GVariant");
  // The parameter fits here; it is the gint result that conflicts with a signal returning void.
  EXPECT_DEATH(
      ((void)connectSignal<gint, GVariant*>(action.get(), "activate", [](GVariant*) { return 0; })),
      "cannot return void");
  EXPECT_DEATH(((void)connectSignal<void>(action.get(), "no-such-signal", [] {})),
               "has no signal \"no-such-signal\"");
}

}  // namespace
}  // namespace tvl
