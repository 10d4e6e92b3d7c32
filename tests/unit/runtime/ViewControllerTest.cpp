// The host controller: start-up, start and error pages, the launch view, the application's
// life, orientations, memory warnings, the temporary folder and teardown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "Recorder.h"
#include "platform/AppFolders.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLWebViewEngineProtocol.h"
#include "support/TestEngine.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Journals its own start-up, to show that it comes first and before the controller knows it.
class RecordingEngine : public TestEngine {
 public:
  // The base class runs first, so whatever it sets up is in place before the entry is written.
  void pluginInitialize() override {
    TestEngine::pluginInitialize();
    // The suffix appears only if the controller already hands out an engine at this moment.
    // StartsUpInItsFixedOrder expects plain "engine", so publishing the engine before its
    // initialisation would fail that test.
    journal().push_back(viewController()->webViewEngine() ? "engine (known)" : "engine");
  }
};
// Registration makes the class reachable by its name, which is how the tests select it through the
// TavolinWebViewEngine preference.
TVL_REGISTER_PLUGIN(RecordingEngine)

class RefusingEngine : public TestEngine {
 public:
  // Turning down whatever request it is asked about makes this engine exist but be unusable, the
  // second of the three fallback reasons tested below.
  bool canLoadRequest(const URLRequest&) const override { return false; }
};
TVL_REGISTER_PLUGIN(RefusingEngine)

const bool kSecondRegistered = TVLPluginClasses::registerClass("RecorderTwo", [] {
  // A second name for the same class lets one configuration hold two separate Recorder instances.
  // The cast gives the lambda the base pointer type as its return type. The bool exists so that
  // registration runs during static initialisation, before a test starts.
  return std::static_pointer_cast<TVLPlugin>(std::make_shared<Recorder>());
});

// Name is the service a page addresses, className the registered class behind it. With onload the
// plugin is created during start-up; the memory test leaves it out and asks for the instance
// itself. Values are pasted in unescaped, so they must not contain quotes or markup characters.
std::string feature(const std::string& name, const std::string& className, bool onload = false) {
  return "<feature name='" + name + "'><param name='ios-package' value='" + className + "'" +
         (onload ? " onload='true'" : "") + " /></feature>";
}

// The path must be relative, because an absolute right-hand side of the path operator would
// replace the root. Nothing is percent-encoded here, so callers pass queries already in their
// encoded form.
std::string fileURL(const RecorderHost& host, const std::string& path) {
  return "file://" + (host.app.root() / path).string();
}

TEST(ViewController, StartsUpInItsFixedOrder) {
  // Second is declared before First so that the journal can only match if plugins start in
  // document order; an alphabetical walk would give the reverse.
  RecorderHost host({.config = preference("TavolinWebViewEngine", "RecordingEngine") +
                       feature("Second", "RecorderTwo", true) +
                       feature("First", "Recorder", true)});
  EXPECT_THAT(journal(), ElementsAre("engine", "init RecorderTwo", "init Recorder"));
  // The feature is declared as "First" but asked for in lower case, so this also covers lookup
  // regardless of case. The static cast is unchecked and relies on the feature naming the Recorder
  // class.
  auto plugin = std::static_pointer_cast<Recorder>(host.controller->getCommandInstance("first"));
  EXPECT_TRUE(plugin->engineSetAtInitialize);
  EXPECT_EQ(plugin->loadsAtInitialize, 0u);  // the start page is asked for after the plugins
  EXPECT_EQ(host.webView()->loads.size(), 1u);
  // The engine is itself a plugin and is filed under its class name beside the others.
  EXPECT_EQ(host.controller->pluginObjects().count("RecordingEngine"), 1u);

  std::vector<std::string> timers;
  // Other log lines are dropped, and the patterns below leave the milliseconds open because they
  // differ from run to run. What is fixed is the order: one line per onload plugin, then the
  // total.
  for (const auto& line : host.log->lines())
    if (line.rfind("[TVLTimer]", 0) == 0) timers.push_back(line);
  EXPECT_THAT(timers, ElementsAre(MatchesRegex("\\[TVLTimer\\]\\[second\\] .*ms"),
                                  MatchesRegex("\\[TVLTimer\\]\\[first\\] .*ms"),
                                  MatchesRegex("\\[TVLTimer\\]\\[TotalPluginStartup\\] .*ms")));
}

TEST(ViewController, PlacesTheWebViewShownBehindTheLaunchView) {
  RecorderHost host({.info = R"({"BackgroundColor": "#102030", "SplashScreenBackgroundColor": "#fff"})"});
  auto& root = host.sim->viewTree->root();
  // This has to be an ASSERT: the next lines index both subviews, and the order matters because a
  // later subview is drawn over an earlier one.
  ASSERT_EQ(root.subviews().size(), 2u);
  EXPECT_EQ(root.subviews()[0], host.controller->webView());
  EXPECT_EQ(root.subviews()[1], host.controller->launchView());
  EXPECT_FALSE(host.webView()->isHidden());
  EXPECT_EQ(host.webView()->frame(), root.frame());
  // This host does not ask for a main controller, and its launch view is already transparent. The
  // Splash fixture sets mainController and starts from alpha 1 instead.
  EXPECT_EQ(host.controller->launchView()->alpha(), 0);
  // Each pair of hex digits becomes a fraction of 255: 10, 20 and 30 are 16, 32 and 48. The short
  // form "#fff" checked below doubles each digit and so gives 1 for each channel.
  EXPECT_EQ(host.webView()->backgroundColor(), (Color{16 / 255.0, 32 / 255.0, 48 / 255.0, 1}));
  auto& launch = dynamic_cast<SimView&>(*host.controller->launchView());
  EXPECT_EQ(launch.backgroundColor(), (Color{1, 1, 1, 1}));
}

TEST(ViewController, LoadsTheStartPageOrTellsWhyNot) {
  // One start-page configuration with the single load it must lead to. A request row uses url and
  // timeout and leaves content empty; an HTML row uses content and leaves url empty and timeout 0.
  struct Case {
    std::string config;
    // Whether www/error.html is written to the app folder before loading, which decides if a
    // relative ErrorUrl can be used.
    bool errorPage;
    SimWebView::Load::Kind kind;
    std::string url;  // relative to the app folder for file URLs
    std::string content;
    double timeout;
  };
  const std::string message = "ERROR: Start Page at 'www/missing.html' was not found.";
  // The message as it stands in the error query: spaces turn into %20, while the colon, slash and
  // quotes stay as they are.
  const std::string encoded =
      "ERROR:%20Start%20Page%20at%20'www/missing.html'%20was%20not%20found.";
  using K = SimWebView::Load::Kind;
  // Without a content element, or with "/", the page is index.html. A query and fragment do not
  // count as part of the file name, so index.html?a=1#top is still found and keeps its tail. A
  // page that is not there leads to ErrorUrl with the message appended, or to built-in HTML when
  // no ErrorUrl is set or its file is absent too. Start pages get a 20 second timeout, error pages
  // 60.
  const Case cases[] = {
      {"", false, K::Request, "file:www/index.html", "", 20},
      {"<content src='index.html?a=1#top' />", false, K::Request, "file:www/index.html?a=1#top", "",
       20},
      {"<content src='/' />", false, K::Request, "file:www/index.html", "", 20},
      {"<content src='https://example.com/app?x' />", false, K::Request,
       "https://example.com/app?x", "", 20},
      {"<content src='missing.html' />", false, K::HTML, "",
       "<html><body> " + message + " </body></html>", 0},
      {"<content src='missing.html' />" + preference("ErrorUrl", "error.html"), true, K::Request,
       "file:www/error.html?error=" + encoded, "", 60},
      {"<content src='missing.html' />" + preference("ErrorUrl", "https://err.example/e"), false,
       K::Request, "https://err.example/e?error=" + encoded, "", 60},
      {"<content src='missing.html' />" + preference("ErrorUrl", "absent.html"), false, K::HTML, "",
       "<html><body> " + message + " </body></html>", 0},
  };
  for (const auto& c : cases) {
    // Loading is held back because the error page has to exist before the controller looks for it;
    // the call to view() below sets the load off.
    RecorderHost host({.config = c.config, .load = false});
    if (c.errorPage) host.app.write("www/error.html", "");
    host.controller->view();
    ASSERT_EQ(host.webView()->loads.size(), 1u) << c.config;
    const auto& load = host.webView()->loads[0];
    EXPECT_EQ(load.kind, c.kind) << c.config;
    // Each host has its own root, so file rows carry a "file:" marker that is cut off (five
    // characters) and replaced by the full address. For example "file:www/index.html" becomes the
    // root's file URL for www/index.html.
    std::string url = c.url.rfind("file:", 0) == 0 ? fileURL(host, c.url.substr(5)) : c.url;
    EXPECT_EQ(load.url, url) << c.config;
    EXPECT_EQ(load.content, c.content) << c.config;
    // Derived from the row itself: a config that names missing.html must log the message, and the
    // others must not.
    bool missing = c.config.find("missing") != std::string::npos;
    EXPECT_EQ(host.log->contains(message), missing) << c.config;
    // When an error page is requested in place of the start page, its full address is logged as
    // well.
    if (c.kind == K::Request && missing) {
      EXPECT_TRUE(host.log->contains(url));
    }
  }
}

TEST(ViewController, FallsBackToTheDefaultEngineUnderTheConfiguredName) {
  struct Case {
    std::string engine;
    std::string fallback;
  };
  // Three ways for the configured engine to fail: no class of that name, an engine that refuses
  // the request, and Recorder, a registered class that the other tests use as an ordinary plugin.
  const Case cases[] = {
      {"NoSuchEngine", "TestEngine"}, {"RefusingEngine", "TestEngine"}, {"Recorder", "TestEngine"}};
  for (const auto& c : cases) {
    RecorderHost host({.config = preference("TavolinWebViewEngine", c.engine) +
                         preference("TavolinDefaultWebViewEngine", c.fallback)});
    auto engine = host.controller->webViewEngine();
    ASSERT_TRUE(engine) << c.engine;
    // The exact dynamic type is compared because RefusingEngine derives from TestEngine, so a
    // dynamic_cast would accept it too. Binding a reference first keeps the typeid operand a plain
    // name.
    const auto& made = *engine;
    EXPECT_EQ(typeid(made), typeid(TestEngine)) << c.engine;
    // The fallback is stored under the name that was asked for, not under its own, so code that
    // looks up the configured name still finds an engine. at() throws if that key is absent.
    EXPECT_EQ(std::dynamic_pointer_cast<TVLPlugin>(engine),
              host.controller->pluginObjects().at(c.engine));
  }
  // With both names unknown the host can still be built; it simply has no engine and therefore no
  // web view.
  RecorderHost none({.config = preference("TavolinWebViewEngine", "Nope") +
                       preference("TavolinDefaultWebViewEngine", "AlsoNope")});
  EXPECT_FALSE(none.controller->webViewEngine());
  EXPECT_FALSE(none.controller->webView());
}

// Shared steps for the launch view tests: bring up a main controller, check that the launch view
// is opaque, then report the page as loaded, which is what sets the automatic hiding going.
class Splash : public ::testing::Test {
 protected:
  // Returned by pointer so that a test can go on driving the same host, or destroy its controller
  // early. The checks are EXPECTs because gtest's ASSERT macros need a function that returns void.
  std::unique_ptr<RecorderHost> start(const std::string& config) {
    auto host = std::make_unique<RecorderHost>(RecorderHost::Options{.config = config, .mainController = true});
    EXPECT_EQ(launch(*host).alpha(), 1);
    host->webView()->finishNavigation(fileURL(*host, "www/index.html"));
    EXPECT_FALSE(host->webView()->isHidden());
    return host;
  }
  // The simulated type is needed for lastAnimationSeconds. Casting a reference throws if the
  // launch view is of another type, rather than yielding null.
  static SimView& launch(RecorderHost& host) {
    return dynamic_cast<SimView&>(*host.controller->launchView());
  }
};

TEST_F(Splash, FadesOutWhenThePageHasLoadedForAtLeastAQuarterSecond) {
  struct Case {
    std::string config;
    double seconds;
  };
  // The preference is in milliseconds and a quarter second is the lower bound: 100 is raised to
  // 0.25, while 1000 gives 1. A delay of 0 leaves the fade at its default length.
  const Case cases[] = {{"", 0.25},
                        {preference("FadeSplashScreenDuration", "100"), 0.25},
                        {preference("FadeSplashScreenDuration", "1000"), 1},
                        {preference("SplashScreenDelay", "0"), 0.25}};
  for (const auto& c : cases) {
    auto host = start(c.config);
    // No time is advanced here: the simulated view takes its final alpha at once and records the
    // duration separately.
    EXPECT_EQ(launch(*host).alpha(), 0) << c.config;
    EXPECT_EQ(launch(*host).lastAnimationSeconds(), c.seconds) << c.config;
    EXPECT_TRUE(host->webView()->isFirstResponder());
  }
}

TEST_F(Splash, WaitsForTheConfiguredDelay) {
  auto host = start(preference("SplashScreenDelay", "2000"));
  // The delay is 2000 ms, so the checks sit on both sides of it at 1.999 and 2.001 seconds, which
  // avoids depending on an exact floating-point match at 2.
  host->sim->runLoop->advance(1.999);
  EXPECT_EQ(launch(*host).alpha(), 1);
  host->sim->runLoop->advance(0.002);
  EXPECT_EQ(launch(*host).alpha(), 0);
}

TEST_F(Splash, StaysWhenAutomaticHidingIsOff) {
  auto host = start(preference("AutoHideSplashScreen", "false"));
  host->sim->runLoop->advance(10);
  EXPECT_EQ(launch(*host).alpha(), 1);
  // Ten simulated seconds have changed nothing, so this explicit call is what hides the view.
  host->controller->showLaunchScreen(false);
  EXPECT_EQ(launch(*host).alpha(), 0);
}

TEST_F(Splash, ATimerPendingAtTeardownDoesNotFire) {
  auto host = start(preference("SplashScreenDelay", "2000"));
  // The controller goes while its two-second timer is waiting. Advancing three seconds passes the
  // due time, so a callback still tied to the destroyed controller would run in the next line.
  host->controller.reset();
  host->sim->runLoop->advance(3);
  EXPECT_EQ(host->sim->runLoop->pendingCount(), 0u);
}

// Builds the text expected for a script sent to the page. The typeof test makes it do nothing
// where tavolin is not defined, and the catch turns an exception into a console line. The
// comparison is on the full text, so spacing and semicolons count.
std::string wrapped(const std::string& script) {
  return "if(typeof tavolin!=='undefined'){try{tavolin.require('tavolin/exec').nativeEvalAndFetch("
         "function(){" + script + "})}catch(e){console.log('exception nativeEvalAndFetch : '+e);}};";
}

TEST(ViewController, FiresDocumentEventsForTheApplicationsLife) {
  struct Case {
    const char* notification;
    std::string script;
    // True when the script must have been evaluated by the time post() returns; false when it has
    // to wait for the next turn of the run loop.
    bool atOnce;
  };
  const Case cases[] = {
      {ApplicationWillResignActiveNotification, "tavolin.fireDocumentEvent('resign');", true},
      {ApplicationDidEnterBackgroundNotification, "tavolin.fireDocumentEvent('pause', null, true);",
       true},
      {ApplicationWillEnterForegroundNotification, "tavolin.fireDocumentEvent('resume');", false},
      {ApplicationDidBecomeActiveNotification, "tavolin.fireDocumentEvent('active');", false},
  };
  for (const auto& c : cases) {
    RecorderHost host;
    // The controller reloads a page it takes for blank, so a URL and a title are set first to keep
    // that path out of this test.
    host.webView()->setPageState(fileURL(host, "www/index.html"), "Page");
    host.sim->platform.notificationCenter->post(c.notification);
    EXPECT_EQ(host.evaluatedScripts().size(), c.atOnce ? 1u : 0u) << c.notification;
    host.sim->runLoop->runOneTurn();
    // Checked after the turn for both kinds, which also shows that an event sent at once is not
    // sent again later.
    EXPECT_THAT(host.evaluatedScripts(), ElementsAre(wrapped(c.script)));
    EXPECT_EQ(host.webView()->loads.size(), 1u);  // a page is shown: nothing reloaded
  }
}

TEST(ViewController, ReloadsABlankPageWhenTheApplicationChangesState) {
  for (const char* blank : {"about:blank", ""}) {
    RecorderHost host;
    // No title and either a blank address or none at all both count as a blank page.
    host.webView()->setPageState(blank, std::nullopt);
    host.sim->platform.notificationCenter->post(ApplicationDidBecomeActiveNotification);
    // The first load belongs to start-up, so the reload is the second entry, and it must go back
    // to the start page.
    ASSERT_EQ(host.webView()->loads.size(), 2u);
    EXPECT_EQ(host.webView()->loads[1].url, fileURL(host, "www/index.html"));
    host.sim->runLoop->runOneTurn();
    // The reload does not replace the event; the page script is still sent on the next turn.
    EXPECT_THAT(host.evaluatedScripts(),
                ElementsAre(wrapped("tavolin.fireDocumentEvent('active');")));
  }
  // Without a site there is no start page to return to, so the state change must not add a load
  // and the check reports false.
  RecorderHost noStartPage({.site = std::nullopt});
  noStartPage.sim->platform.notificationCenter->post(ApplicationWillResignActiveNotification);
  EXPECT_EQ(noStartPage.webView()->loads.size(), 1u);  // only the error page of the start
  EXPECT_FALSE(noStartPage.controller->checkAndReinitViewUrl());
}

TEST(ViewController, AnswersTheSupportedOrientations) {
  struct Case {
    std::string info;
    std::vector<int> orientations;
    unsigned mask;
  };
  // The mask has bit n set for orientation n: {4, 3} gives 16 + 8 = 24 and {2, 1} gives 4 + 2 = 6.
  // Entries that are not strings or not known names are skipped, and the written order is kept. If
  // nothing usable remains, or the value is no array, the answer is portrait: {1} with mask 2.
  const Case cases[] = {
      {"{}", {1}, 2},
      {R"({"UISupportedInterfaceOrientations": "portrait"})", {1}, 2},
      {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeLeft",
          "UIInterfaceOrientationLandscapeRight"]})",
       {4, 3},
       24},
      {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortraitUpsideDown", "x", 3,
          "UIInterfaceOrientationPortrait"]})",
       {2, 1},
       6},
      {R"({"UISupportedInterfaceOrientations": ["sideways"]})", {1}, 2},
  };
  for (const auto& c : cases) {
    RecorderHost host({.info = c.info, .load = false});
    EXPECT_EQ(host.controller->supportedOrientations(), c.orientations) << c.info;
    EXPECT_EQ(host.controller->supportedInterfaceOrientations(), c.mask) << c.info;
    EXPECT_TRUE(host.controller->shouldAutorotate());
  }
}

TEST(ViewController, DelaysTheMemoryPurgeWhilePluginsAreBusy) {
  RecorderHost host({.config = feature("Two", "RecorderTwo")});
  auto one = host.controller->getCommandInstance("Recorder");
  auto two = host.controller->getCommandInstance("Two");
  one->setHasPendingOperation(true);
  two->setHasPendingOperation(true);
  // Start-up lines are dropped so that the exact list below holds just the warnings. Both plugins
  // must appear, so the search may not stop at the first busy one.
  host.log->clear();
  EXPECT_FALSE(host.controller->didReceiveMemoryWarning());
  EXPECT_THAT(host.log->lines(),
              ElementsAre("Plugin 'Recorder' has a pending operation, memory purge is delayed for "
                          "didReceiveMemoryWarning.",
                          "Plugin 'RecorderTwo' has a pending operation, memory purge is delayed "
                          "for didReceiveMemoryWarning."));
  // With both flags lowered again the same call reports true and logs nothing.
  one->setHasPendingOperation(false);
  two->setHasPendingOperation(false);
  host.log->clear();
  EXPECT_TRUE(host.controller->didReceiveMemoryWarning());
  EXPECT_THAT(host.log->lines(), IsEmpty());
}

TEST(ViewController, EmptiesOnlyItsTemporaryFolderAtTermination) {
  RecorderHost host;
  fs::path temp = host.sim->platform.appFolders->temporaryFolder();
  fs::path outside = host.app.root() / "outside";
  host.app.write("outside/keep.txt", "keep");
  host.app.write("outside/dir/keep.txt", "keep");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the clean-up runs.
  std::ofstream(temp / "a.txt") << "a";
  fs::create_directories(temp / "sub" / "deep");
  std::ofstream(temp / "sub" / "deep" / "b.txt") << "b";
  // Both links lead out of the folder, one of them from a nested directory. Deletion has to remove
  // the links themselves; following them would take the keep.txt files along.
  fs::create_directory_symlink(outside / "dir", temp / "sub" / "dirlink");
  fs::create_symlink(outside / "keep.txt", temp / "filelink");

  host.sim->platform.notificationCenter->post(ApplicationWillTerminateNotification);
  // The folder itself must survive, because only its contents are to be removed.
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "dir" / "keep.txt"));
  EXPECT_EQ(host.log->count("Failed to delete"), 0);
}

TEST(ViewController, PostsTheViewNotifications) {
  RecorderHost host;
  auto& center = *host.sim->platform.notificationCenter;
  std::vector<std::string> seen;
  std::vector<Observation> observations;
  for (const char* name :
       {TVLViewWillAppearNotification, TVLViewDidAppearNotification,
        TVLViewWillDisappearNotification, TVLViewDidDisappearNotification,
        TVLViewWillLayoutSubviewsNotification, TVLViewDidLayoutSubviewsNotification,
        TVLViewWillTransitionToSizeNotification}) {
    // The returned observations are kept for the whole test. Each callback notes the name and the
    // JSON value, so the final list proves both the order and that one call posts one
    // notification.
    observations.push_back(center.addObserver(
        name, [&](const Notification& n) { seen.push_back(n.name + " " + n.value.dump()); }));
  }
  auto& c = *host.controller;
  c.viewWillAppear();
  c.viewDidAppear();
  c.viewWillDisappear();
  c.viewDidDisappear();
  c.viewWillLayoutSubviews();
  c.viewDidLayoutSubviews();
  // The one notification with a value: the size arrives as a JSON object, whose keys are dumped in
  // alphabetical order, hence height before width.
  c.viewWillTransitionToSize({320, 480});
  EXPECT_THAT(
      seen,
      ElementsAre("TVLViewWillAppearNotification null", "TVLViewDidAppearNotification null",
                  "TVLViewWillDisappearNotification null", "TVLViewDidDisappearNotification null",
                  "TVLViewWillLayoutSubviewsNotification null",
                  "TVLViewDidLayoutSubviewsNotification null",
                  R"(TVLViewWillTransitionToSizeNotification {"height":480.0,"width":320.0})"));
}

TEST(ViewController, TearsDownInOrder) {
  RecorderHost host;
  // Plugin, web view and queue are fetched before the reset, so that these references keep them
  // alive and their state can be inspected afterwards.
  auto plugin = std::static_pointer_cast<Recorder>(host.controller->getCommandInstance("Recorder"));
  auto web = host.sim->webView();
  auto queue = host.controller->commandQueue();
  host.controller.reset();

  EXPECT_FALSE(plugin->viewController());
  EXPECT_FALSE(plugin->commandDelegate());
  EXPECT_FALSE(plugin->pageBlankAtDispose);  // plugins are disposed before the page is blanked
  EXPECT_FALSE(plugin->webViewEngine());     // the engine is gone
  // The first load is the start page; the second is the blanking done during teardown.
  ASSERT_EQ(web->loads.size(), 2u);
  EXPECT_EQ(web->loads[1].kind, SimWebView::Load::HTML);
  EXPECT_EQ(web->loads[1].content, "about:blank");
  EXPECT_EQ(web->superview(), nullptr);

  host.log->clear();
  // The queue outlives its controller here. A late command must end in a "not found" log line
  // instead of reaching for the controller that is gone.
  queue->execute(TVLInvokedUrlCommand::commandFromJson(command("Recorder", "record", {"x"})));
  EXPECT_EQ(host.log->count("not found"), 1);
  // Posting after teardown checks that the destroyed controller no longer reacts; the journal
  // still holds nothing but the start-up entry.
  host.sim->platform.notificationCenter->post(ApplicationDidBecomeActiveNotification);
  host.sim->settle();
  EXPECT_THAT(journal(), ElementsAre("init Recorder"));
}

}  // namespace
}  // namespace tvl::test
