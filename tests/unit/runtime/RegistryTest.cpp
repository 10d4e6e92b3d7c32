// The plugin registry of the host controller and the plugin base's wiring and notifications.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl::test {
namespace {

using ::testing::IsEmpty;

// Runs during static initialization, before any test. It registers Recorder under a dotted name,
// which the lookup by executable name below needs. The cast gives the lambda the base pointer as
// its return type.
const bool kQualifiedRegistered = TVLPluginClasses::registerClass("Shop.Qualified", [] {
  return std::static_pointer_cast<TVLPlugin>(std::make_shared<Recorder>());
});

TEST(Registry, CreatesAPluginOnceOnFirstUseUnderAnyCasing) {
  RecorderHost host;
  // The service is mapped but not marked for loading at start-up, so no object exists until
  // someone asks for it.
  EXPECT_EQ(host.controller->pluginObjects().count("Recorder"), 0u);
  // The counter is static and runs on across tests, so the check below compares against its value
  // here and not against zero.
  int before = Recorder::constructed;
  auto first = host.controller->getCommandInstance("RECORDER");
  auto second = host.controller->getCommandInstance("recorder");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Recorder::constructed, before + 1);
  // Objects are stored under the class name in its own casing, although the service name may be
  // asked for in any casing.
  EXPECT_EQ(host.controller->pluginObjects().at("Recorder"), first);

  auto& recorder = static_cast<Recorder&>(*first);
  EXPECT_EQ(recorder.initializations, 1);
  EXPECT_TRUE(recorder.wiredAtInitialize);
  EXPECT_EQ(recorder.viewController(), host.controller.get());
  EXPECT_EQ(recorder.webViewEngine(), host.controller->webViewEngine());
}

// No class is registered as plain "Qualified". The lookup then puts the executable name in front,
// "Shop" plus "Qualified" giving "Shop.Qualified", and finds the one registered above.
TEST(Registry, FallsBackToTheExecutableQualifiedClassName) {
  RecorderHost host({.config =
                 "<feature name='Q'><param name='ios-package' value='Qualified' /></feature>"
                 "<feature name='Gone'><param name='ios-package' value='Missing' /></feature>",
             .info = R"({"CFBundleExecutable": "Shop"})"});
  // Clears the start-up lines, so that the emptiness check below speaks for the lookup alone.
  host.log->clear();
  auto plugin = host.controller->getCommandInstance("q");
  ASSERT_TRUE(plugin);
  // The prefix serves the lookup only: the plugin reports, and is stored under, the name from the
  // configuration.
  EXPECT_EQ(plugin->className(), "Qualified");
  EXPECT_EQ(host.controller->pluginObjects().count("Qualified"), 1u);
  EXPECT_THAT(host.log->lines(), IsEmpty());

  // A mapped service whose class is missing gives null and a log line quoting the name as the
  // caller wrote it. A service with no mapping, checked below, gives null silently.
  EXPECT_FALSE(host.controller->getCommandInstance("GONE"));
  EXPECT_TRUE(host.log->contains("TVLPlugin class Missing (pluginName: GONE) does not exist."));
  host.log->clear();
  EXPECT_FALSE(host.controller->getCommandInstance("Unmapped"));
  EXPECT_THAT(host.log->lines(), IsEmpty());
}

TEST(Registry, RegistersAPluginBuiltByCodeUnderAServiceName) {
  RecorderHost host;
  auto plugin = std::make_shared<Recorder>();
  host.controller->registerPluginWithPluginName(plugin, "MixedCase");
  // The service name is lowercased as a key, which is what makes the lookup below work in another
  // casing.
  EXPECT_EQ(host.controller->pluginsMap().at("mixedcase"), "Recorder");
  EXPECT_EQ(host.controller->getCommandInstance("MIXEDCASE"), plugin);
  // Registering initializes the plugin, and the lookup just before must not do it a second time.
  EXPECT_EQ(plugin->initializations, 1);
  EXPECT_TRUE(plugin->wiredAtInitialize);

  auto other = std::make_shared<Recorder>();
  // The service map still points "recorder" at the class "Recorder", so swapping the object under
  // that class name changes what the service returns.
  host.controller->registerPluginWithClassName(other, "Recorder");
  EXPECT_EQ(host.controller->getCommandInstance("recorder"), other);  // replaces the entry
}

TEST(Registry, DeliversResetsOnlyForTheEnginesWebView) {
  RecorderHost host;
  auto& recorder = static_cast<Recorder&>(*host.controller->getCommandInstance("Recorder"));
  auto& center = *host.sim->platform.notificationCenter;
  // Only the address matters: it stands for a sender that is not this host's web view.
  int elsewhere = 0;
  center.post(TVLPluginResetNotification, &elsewhere);
  EXPECT_EQ(recorder.resets, 0);
  const WebView* shown = host.controller->webView().get();
  center.post(TVLPluginResetNotification, shown);
  EXPECT_EQ(recorder.resets, 1);
}

// Notes which hook ran and with what value, so the test can check both the routing and the order.
// The memory hook throws to show what happens to a failing plugin.
struct Hooks : Recorder {
  void handleOpenURL(const Notification& n) override { seen.push_back("url " + n.value.dump()); }
  void handleOpenURLWithApplicationSourceAndAnnotation(const Notification&) override {
    seen.push_back("dictionary");
  }
  void onAppTerminate() override { seen.push_back("terminate"); }
  void onMemoryWarning() override { throw std::runtime_error("no memory to spare"); }
  std::vector<std::string> seen;
};
TVL_REGISTER_PLUGIN(Hooks)

TEST(Registry, TurnsHostNotificationsIntoHooksAndContainsTheirFailures) {
  RecorderHost host(
      {.config = "<feature name='Hooks'><param name='ios-package' value='Hooks' /></feature>"});
  auto plugin = std::static_pointer_cast<Hooks>(host.controller->getCommandInstance("Hooks"));
  auto& center = *host.sim->platform.notificationCenter;
  // Posted without a sender and still delivered, unlike the reset notification, which is matched
  // against the web view.
  center.post(TVLPluginHandleOpenURLNotification, nullptr, "app://x");
  center.post(TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr,
              {{"url", "app://x"}});
  center.post(ApplicationWillTerminateNotification);
  // The hook's exception must not escape from post; it is caught and logged with the plugin's
  // class and the notification's name.
  center.post(ApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(plugin->seen, (std::vector<std::string>{"url \"app://x\"", "dictionary", "terminate"}));
  EXPECT_TRUE(host.log->contains(
      "ERROR: Plugin 'Hooks' failed on ApplicationDidReceiveMemoryWarningNotification: no memory "
      "to spare"));

  // Watches the plugin without owning it. The test's own pointer has to go first, or the
  // controller would not be the last owner.
  std::weak_ptr<Hooks> weak = plugin;
  plugin.reset();
  host.controller.reset();  // the last owner goes; its observations with it
  EXPECT_TRUE(weak.expired());
  // An observation left behind would now call into a destroyed object.
  center.post(TVLPluginHandleOpenURLNotification, nullptr, "app://y");
}

TEST(Registry, DisposeCutsThePluginOffButKeepsItsEngine) {
  RecorderHost host;
  auto plugin = host.controller->getCommandInstance("Recorder");
  // Disposes the plugin while the controller is still alive, so the null pointers below come from
  // dispose itself and not from the controller's end.
  plugin->dispose();
  EXPECT_EQ(plugin->viewController(), nullptr);
  EXPECT_EQ(plugin->commandDelegate(), nullptr);
  EXPECT_EQ(plugin->webViewEngine(), host.controller->webViewEngine());
  EXPECT_TRUE(plugin->platform().runLoop);  // background work still under way may finish
}

TEST(Registry, ContainsAPluginThatFailsToStart) {
  // A local class that is never registered by name; the log line below still gives its class name.
  struct Failing : Recorder {
    void pluginInitialize() override { throw std::runtime_error("no config"); }
  };
  RecorderHost host;
  auto plugin = std::make_shared<Failing>();
  host.controller->registerPluginWithPluginName(plugin, "failing");
  // The failure is logged, but the plugin stays registered and can still be looked up.
  EXPECT_EQ(host.controller->getCommandInstance("failing"), plugin);
  EXPECT_TRUE(host.log->contains("ERROR: Plugin 'Failing' failed in pluginInitialize: no config"));
}

}  // namespace
}  // namespace tvl::test
