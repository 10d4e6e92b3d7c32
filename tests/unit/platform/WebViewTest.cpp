/*
 * Checks the rules a web view keeps for scripts, navigation decisions and JavaScript panels, using
 * a simulated view. Scripts queue until their document is ready and run in the order given; those
 * that lose their document or their view are told through their completion. A question handed to a
 * delegate gets one answer, with a default if the delegate lets go of the callback. The tests play
 * the page's part by calling commitNavigation, parseDocument and the like, then read the view's
 * evaluations to see what was run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "SimWebView.h"
#include "VirtualRunLoop.h"

namespace tvl {
namespace {

using ::testing::ElementsAre;

// Lists the scripts that reached the page, in order; scripts still queued do not appear.
std::vector<std::string> scripts(const SimWebView& view) {
  std::vector<std::string> texts;
  for (const auto& evaluation : view.evaluations) texts.push_back(evaluation.script);
  return texts;
}

// Gives the page's message a receiver and does nothing with it, since the test needs just the
// arrival of a message.
struct Ignore : ScriptMessageHandler {
  void didReceiveScriptMessage(const ScriptMessage&) override {}
};

class WebViewRules : public ::testing::Test {
 protected:
  // The loop must stay declared before the view: members are initialised in this order, and the
  // view's initialiser takes the loop.
  std::shared_ptr<VirtualRunLoop> loop = std::make_shared<VirtualRunLoop>();
  SimWebView view{Rect{}, WebViewConfiguration{}, loop};
};

TEST_F(WebViewRules, ScriptsWaitForTheDocumentAndKeepTheirOrder) {
  // Whichever comes first releases the queue: the page's first message, its DOMContentLoaded
  // or its full load.
  enum Release { Message, Parsed, Loaded };
  for (Release release : {Message, Parsed, Loaded}) {
    // Each way of release gets a fresh page, because a page that is already ready would let
    // scripts through at once.
    SimWebView page(Rect{}, WebViewConfiguration{}, loop);
    auto handler = std::make_shared<Ignore>();
    page.addScriptMessageHandler(handler, "tavolin");
    page.evaluateJavaScript("a()", nullptr);
    // The script a() was given before any document was committed, so this commit must keep it for
    // the document that starts here instead of dropping it.
    page.commitNavigation();
    page.evaluateJavaScript("b()", nullptr);
    EXPECT_TRUE(page.evaluations.empty()) << release;

    if (release == Message) page.postScriptMessage("tavolin", "[]");
    if (release == Parsed) page.parseDocument();
    if (release == Loaded) page.finishNavigation("app://localhost/index.html");
    page.evaluateJavaScript("c()", nullptr);
    EXPECT_THAT(scripts(page), ElementsAre("a()", "b()", "c()")) << release;
  }
}

TEST_F(WebViewRules, ANewDocumentHoldsScriptsUntilItIsReady) {
  view.parseDocument();
  view.evaluateJavaScript("old()", nullptr);
  // Committing closes the gate again: the readiness of the old document must not let next()
  // through.
  view.commitNavigation();
  view.evaluateJavaScript("next()", nullptr);
  EXPECT_THAT(scripts(view), ElementsAre("old()"));
  view.parseDocument();
  EXPECT_THAT(scripts(view), ElementsAre("old()", "next()"));
}

// Scripts wait behind one whose values the web view cannot take yet; those meant for a
// document that went meanwhile never run, and the next document's run in it.
TEST_F(WebViewRules, ScriptsWaitingForValuesKeepTheirOrderAndGoWithTheirDocument) {
  // Collects failures alone, so a script that ran leaves no entry here.
  std::vector<std::string> gone;
  auto told = [&](const std::string& name) {
    // The name is captured by value because the parameter ends with the call to told, while the
    // completion may run much later.
    return [&gone, name](const nlohmann::json&, const std::optional<WebError>& error) {
      if (error) gone.push_back(name + ": " + error->localizedDescription);
    };
  };
  view.parseDocument();
  view.setValuesFull(true);
  view.evaluateJavaScript(PageScript("f(").appendValue("[1]").appendCode(")"), told("f"));
  // This script carries no values, yet it must not overtake f(), which is held up by its value.
  view.evaluateJavaScript("g()", told("g"));
  EXPECT_TRUE(view.evaluations.empty());
  // Making room is enough to run both; no further call to evaluateJavaScript is needed.
  view.setValuesFull(false);
  EXPECT_THAT(scripts(view), ElementsAre("f(JSON.parse('[1]'))", "g()"));

  view.setValuesFull(true);
  view.evaluateJavaScript(PageScript("old(").appendValue("[2]").appendCode(")"), told("old"));
  view.evaluateJavaScript("oldToo()", told("oldToo"));
  // Both waiting scripts belong to the document that this commit replaces, so they fail here, in
  // their order, and are not carried over.
  view.commitNavigation();
  view.evaluateJavaScript("next()", told("next"));
  // Room for values does not free next(), which also waits for its own document to be parsed.
  view.setValuesFull(false);
  view.parseDocument();
  EXPECT_THAT(scripts(view), ElementsAre("f(JSON.parse('[1]'))", "g()", "next()"));
  EXPECT_THAT(gone, ElementsAre("old: The document is gone", "oldToo: The document is gone"));
}

TEST_F(WebViewRules, ScriptsStillWaitingWhenTheViewGoesAreToldSo) {
  // Declared outside the block because the completion writes to it while the page is being
  // destroyed.
  std::optional<WebError> error;
  {
    SimWebView page(Rect{}, WebViewConfiguration{}, loop);
    page.evaluateJavaScript("a()", [&](const nlohmann::json&, const std::optional<WebError>& e) { error = e; });
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription, "The web view is gone");
}

TEST_F(WebViewRules, ValuesAreWrittenAsJSONParseOfTheirText) {
  view.parseDocument();
  // In an object literal, a "__proto__" key would set the prototype; JSON.parse makes it an
  // ordinary property. The apostrophe needs a backslash because the JSON text sits in a
  // single-quoted literal.
  view.evaluateJavaScript(PageScript("f(").appendValue(R"({"__proto__":"x'y"})").appendCode(")"), nullptr);
  EXPECT_THAT(scripts(view), ElementsAre(R"(f(JSON.parse('{"__proto__":"x\'y"}')))"));
}

// A navigation delegate that keeps, drops or answers twice what it is asked.
struct Decider : NavigationDelegate {
  enum { Keep, Drop, Twice } mode = Keep;
  // Holding the callback here is what leaves a question open; otherwise it would be destroyed when
  // the delegate method returns.
  std::function<void(bool)> kept;
  void decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                       std::function<void(bool)> decide) override {
    // The second answer contradicts the first, so the result shows which of them counted.
    if (mode == Twice) {
      decide(true);
      decide(false);
    }
    // In Drop mode nothing takes the callback, and it goes unanswered at the end of this method.
    if (mode == Keep) kept = std::move(decide);
  }
};

TEST_F(WebViewRules, EachNavigationDecisionIsAnsweredExactlyOnce) {
  Decider decider;
  view.setNavigationDelegate(&decider);
  NavigationAction action{URLRequest{"https://example.com/"}};

  decider.mode = Decider::Twice;
  EXPECT_EQ(view.requestNavigation(action), true);

  decider.mode = Decider::Drop;
  // A callback dropped without an answer counts as a refusal.
  EXPECT_EQ(view.requestNavigation(action), false);

  decider.mode = Decider::Keep;
  EXPECT_EQ(view.requestNavigation(action), std::nullopt);  // still open

  view.setNavigationDelegate(nullptr);
  // With no delegate to ask, the navigation is allowed.
  EXPECT_EQ(view.requestNavigation(action), true);
}

// A UI delegate that keeps every completion, so that a test can drop it.
struct PanelKeeper : WebUIDelegate {
  std::function<void()> alert;
  std::function<void(bool)> confirm;
  std::function<void(std::optional<std::string>)> prompt;
  void runJavaScriptAlertPanel(WebView&, const std::string&, std::function<void()> done) override {
    alert = std::move(done);
  }
  void runJavaScriptConfirmPanel(WebView&, const std::string&, std::function<void(bool)> done) override {
    confirm = std::move(done);
  }
  void runJavaScriptTextInputPanel(WebView&, const std::string&, const std::string&,
                                   std::function<void(std::optional<std::string>)> done) override {
    prompt = std::move(done);
  }
  std::shared_ptr<WebView> createWebView(WebView&, const WebViewConfiguration&,
                                         const NavigationAction&, const WindowFeatures&) override {
    return nullptr;
  }
  void webViewDidClose(WebView&) override {}
};

TEST_F(WebViewRules, ADroppedPanelAnswersWithItsDefault) {
  PanelKeeper keeper;
  view.setUIDelegate(&keeper);
  int alerts = 0;
  std::vector<bool> confirms;
  std::vector<std::optional<std::string>> prompts;
  view.showAlert("a", [&] { ++alerts; });
  view.showConfirm("c", [&](bool ok) { confirms.push_back(ok); });
  view.showPrompt("p", "d", [&](std::optional<std::string> text) { prompts.push_back(text); });
  EXPECT_EQ(alerts, 0);
  // Assigning an empty keeper destroys the three stored callbacks, which triggers their defaults:
  // false for confirm and no text for prompt. The keeper object itself stays in place, so the
  // view's delegate is still valid.
  keeper = PanelKeeper();  // the presenter drops every panel unanswered
  EXPECT_EQ(alerts, 1);
  EXPECT_THAT(confirms, ElementsAre(false));
  EXPECT_THAT(prompts, ElementsAre(std::nullopt));

  // Answered panels answer once, and without a delegate the default comes at once.
  view.showConfirm("c", [&](bool ok) { confirms.push_back(ok); });
  keeper.confirm(true);
  // Neither this second answer nor the drop on the next line may add an entry, so confirms ends as
  // false from the first panel and true from this one.
  keeper.confirm(false);
  keeper = PanelKeeper();
  view.setUIDelegate(nullptr);
  view.showPrompt("p", "d", [&](std::optional<std::string> text) { prompts.push_back(text); });
  EXPECT_THAT(confirms, ElementsAre(false, true));
  EXPECT_THAT(prompts, ElementsAre(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tvl
