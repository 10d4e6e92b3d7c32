/*
 * Checks how the web view's UI delegate handles page dialogs and requests for new windows, using a
 * simulated host. Each test calls start() first, which runs the host with a given configuration
 * and picks up the web view and its delegate. The dialog tests call the delegate directly, then
 * read the recorded alert and press or dismiss it to see what the page's callback receives. The
 * window tests go through the web view instead, and compare scripts run, loads, URLs opened
 * outside and views presented.
 */
#include <gtest/gtest.h>

#include "WebHost.h"
#include "web/TVLWebViewUIDelegate.h"

namespace tvl {
namespace {

using test::preference;

class PageDialogs : public testing::Test {
 protected:
  // Sets web and ui, which are null until this runs. Anything that must exist beforehand, such as
  // a string table, has to be written to the host before the call.
  void start(const std::string& config = "") {
    host.start(config);
    web = host.webView();
    ui = web->uiDelegate();
    ASSERT_TRUE(ui);
  }

  SimAlertPresenter& alerts() { return *host.sim->alerts; }

  test::WebHost host;
  std::shared_ptr<SimWebView> web;
  WebUIDelegate* ui = nullptr;
};

TEST_F(PageDialogs, AlertWaitsForItsButton) {
  start();
  int done = 0;
  ui->runJavaScriptAlertPanel(*web, "Hi", [&] { ++done; });
  ASSERT_EQ(alerts().shown.size(), 1u);
  const auto& request = alerts().shown[0].request;
  EXPECT_EQ(request.title, "Tavola");
  EXPECT_EQ(request.message, "Hi");
  EXPECT_EQ(request.buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(request.textFieldText);
  // The callback must not run merely because the alert is showing; only the press below may take
  // the count from 0 to 1.
  EXPECT_EQ(done, 0);
  alerts().press(0, 0);
  EXPECT_EQ(done, 1);
}

TEST_F(PageDialogs, ConfirmAnswersWhichButton) {
  start();
  std::vector<bool> answers;
  for (std::size_t button : {0u, 1u}) {
    ui->runJavaScriptConfirmPanel(*web, "Sure?", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(alerts().shown.back().request.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // Shown alerts accumulate, so the newest is at size() - 1: index 0 on the first pass and 1 on
    // the second.
    alerts().press(alerts().shown.size() - 1, button);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(PageDialogs, PromptAnswersTheTextOrNull) {
  start();
  std::vector<std::optional<std::string>> answers;
  // Shows one prompt and returns its index, so that a press can be aimed at it.
  auto ask = [&] {
    ui->runJavaScriptTextInputPanel(
        *web, "Name?", "Ann", [&](std::optional<std::string> text) { answers.push_back(text); });
    return alerts().shown.size() - 1;
  };
  auto first = ask();
  EXPECT_EQ(alerts().shown[first].request.textFieldText, "Ann");
  EXPECT_EQ(alerts().shown[first].request.message, "Name?");
  // Pressing OK without typing returns the default "Ann"; the later press that passes "Bea"
  // returns that text in its place.
  alerts().press(first, 0);
  alerts().press(ask(), 1);
  alerts().press(ask(), 0, "Bea");
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"Ann", std::nullopt, "Bea"}));
}

TEST_F(PageDialogs, APanelClosedWithoutAButtonAnswersAsCancelled) {
  start();
  int alerted = 0;
  std::optional<bool> confirmed;
  // The outer optional tells whether the callback ran at all, the inner one holds its answer. A
  // cancelled prompt is therefore a set outer value containing nullopt.
  std::optional<std::optional<std::string>> prompted;
  ui->runJavaScriptAlertPanel(*web, "Hi", [&] { ++alerted; });
  ui->runJavaScriptConfirmPanel(*web, "Sure?", [&](bool ok) { confirmed = ok; });
  ui->runJavaScriptTextInputPanel(*web, "Name?", "Ann",
                                  [&](std::optional<std::string> text) { prompted = text; });
  for (std::size_t i = 0; i < 3; ++i) alerts().dismiss(i);
  EXPECT_EQ(alerted, 1);
  // An empty optional does not equal false, so this also proves that the callback ran.
  EXPECT_EQ(confirmed, false);
  ASSERT_TRUE(prompted);
  EXPECT_EQ(*prompted, std::nullopt);
}

TEST_F(PageDialogs, ButtonTitlesComeFromTheStringTable) {
  host.app.write("Localizable.json", R"({"OK": "Va bene", "Cancel": "Annulla"})");
  start();
  ui->runJavaScriptConfirmPanel(*web, "Sure?", [](bool) {});
  EXPECT_EQ(alerts().shown[0].request.buttons, (std::vector<std::string>{"Va bene", "Annulla"}));
}

TEST_F(PageDialogs, PanelsThatCannotBeShownAnswerAtOnce) {
  start();
  // With presentation off there is no button to press, so the callbacks must have run by the time
  // each call returns, with the cancelled answers.
  alerts().canPresent = false;
  int alertsDone = 0;
  std::vector<bool> confirms;
  std::vector<std::optional<std::string>> prompts;
  ui->runJavaScriptAlertPanel(*web, "Hi", [&] { ++alertsDone; });
  ui->runJavaScriptConfirmPanel(*web, "Sure?", [&](bool ok) { confirms.push_back(ok); });
  ui->runJavaScriptTextInputPanel(
      *web, "Name?", "Ann", [&](std::optional<std::string> text) { prompts.push_back(text); });
  EXPECT_EQ(alertsDone, 1);
  EXPECT_EQ(confirms, std::vector<bool>{false});
  EXPECT_EQ(prompts, std::vector<std::optional<std::string>>{std::nullopt});
}

NavigationAction newWindow(const std::string& url, bool targetsMainFrame = false) {
  return NavigationAction{URLRequest{url}, NavigationType::LinkActivated, targetsMainFrame};
}

// Unless allowed, a new window is the page following a link of its own: the page navigates
// itself, or the URL goes to another application; a frame inside the page replaces nothing.
TEST_F(PageDialogs, NewWindowsLoadInPlaceUnlessAllowed) {
  // example.com may be navigated to and ext.example may be handed to another application; the file
  // URL below matches neither rule.
  start(test::startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter") +
        "<allow-navigation href='https://example.com/*'/><allow-intent href='https://ext.example/*'/>");
  web->parseDocument();
  // Baselines taken after startup, so the later checks count only what the window requests cause.
  auto loads = web->loads.size();
  auto evaluations = web->evaluations.size();
  EXPECT_FALSE(web->openWindow(newWindow("https://example.com/popup")));
  ASSERT_EQ(web->evaluations.size(), evaluations + 1);
  EXPECT_EQ(web->evaluations.back().script, "location.href = 'https://example.com/popup';");
  EXPECT_FALSE(web->openWindow(newWindow("https://ext.example/a")));
  EXPECT_EQ(host.sim->opener->opened, std::vector<std::string>{"https://ext.example/a"});
  EXPECT_FALSE(web->openWindow(newWindow("file:///tmp/evil.html")));
  auto fromFrame = newWindow("https://example.com/ad");
  fromFrame.sourceIsMainFrame = false;
  EXPECT_FALSE(web->openWindow(fromFrame));
  EXPECT_EQ(host.log->count("Refused a new window that a frame inside the page asked for: "
                            "url='https://example.com/ad'"),
            1);
  // A request already aimed at the main frame gets neither a window nor a script.
  EXPECT_FALSE(web->openWindow(newWindow("https://example.com/frame", true)));
  // Of the five requests, only the first ran a script in the page.
  EXPECT_EQ(web->evaluations.size(), evaluations + 1);
  EXPECT_EQ(web->loads.size(), loads);
  EXPECT_TRUE(host.sim->viewTree->presented.empty());
}

TEST_F(PageDialogs, AllowedNewWindowsArePresentedUntilTheyClose) {
  start(preference("AllowNewWindows", "true"));
  // windows() is read through the concrete delegate type, to count the windows it holds.
  auto* delegate = dynamic_cast<TVLWebViewUIDelegate*>(ui);
  auto fromFrame = newWindow("https://x.org/ad");
  fromFrame.sourceIsMainFrame = false;
  // Allowing new windows does not extend to requests from a frame inside the page.
  EXPECT_FALSE(web->openWindow(fromFrame));
  EXPECT_TRUE(host.sim->viewTree->presented.empty());
  auto window = std::dynamic_pointer_cast<SimWebView>(web->openWindow(newWindow("https://x.org/")));
  ASSERT_TRUE(window);
  EXPECT_NE(window, web);
  EXPECT_EQ(window->frame(), web->frame());
  EXPECT_EQ(window->uiDelegate(), web->uiDelegate());
  EXPECT_EQ(window->navigationDelegate(), web->navigationDelegate());
  EXPECT_EQ(delegate->windows().size(), 1u);
  ASSERT_EQ(host.sim->viewTree->presented.size(), 1u);
  EXPECT_EQ(host.sim->viewTree->presented[0], window);

  // Both views share one delegate, so closing the original page must leave the count at 1; closing
  // the window itself then empties the list and removes the presented view.
  web->closeWindow();  // not a window of this delegate
  EXPECT_EQ(delegate->windows().size(), 1u);
  window->closeWindow();
  EXPECT_TRUE(delegate->windows().empty());
  EXPECT_TRUE(host.sim->viewTree->presented.empty());
}

}  // namespace
}  // namespace tvl
