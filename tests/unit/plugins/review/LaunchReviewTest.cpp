/*
 * Drives the LaunchReview plugin through a simulated host and checks both what it opens and what
 * it answers. A test sets the reply of a local HTTP server, sends "launch" or "rating" under a
 * callback id, then reads the opened addresses and the answers filed under that id. The lookup
 * address is fixed when the host is built, so tests vary the server's reply, not the address.
 * Order matters: a reply set before started() feeds the start-up lookup, while one set after it is
 * seen only by a launch that has to look up again. The last test checks the record scanner with no
 * host at all.
 */
#include <gtest/gtest.h>

#include "support/LocalHttpServer.h"
#include "platform/ReviewController.h"
#include "plugins/review/LaunchReview.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

// The sharing tests link their own server of this name into the same binary.

const char* kNewPage = "itms-apps://itunes.apple.com/xy/app/foo/id";

// The information dictionary names the bundle org.example.notes, which the lookup sends as its
// bundleId query, and points the lookup at the fixture's own server.
class LaunchReviewTest : public ::testing::Test {
 protected:
  // The server is made first, so that its address can go into the information dictionary.
  explicit LaunchReviewTest(std::optional<std::string> lookup = std::nullopt)
      : host({.features = {{"LaunchReview", "LaunchReview"}},
              .info = json{{"CFBundleIdentifier", "org.example.notes"},
                           {"LaunchReviewLookupURL", lookup.value_or(server.address())}}
                          .dump()}) {
    // Launches succeed by default because of this handler; without it each would end in "no
    // application for ...".
    host.sim->opener->handledSchemes.insert("itms-apps");
  }

  // Without an identifier the plugin gets an array holding one null and has to find the
  // application's own identifier. Tests read the answer straight after this call, whereas a bare
  // postScriptMessage needs host.settle() first.
  void launch(const std::string& callbackId, json identifier = nullptr) {
    host.call(callbackId, "LaunchReview", "launch", json::array({identifier}));
  }
  std::vector<std::string>& opened() { return host.sim->opener->opened; }
  // Checks that the callback got exactly one answer. The check does not stop the test, so an empty
  // list gives a default Answer instead of an index past the end.
  SimHost::Answer only(const std::string& callbackId) {
    auto answers = host.answersFor(callbackId);
    EXPECT_EQ(answers.size(), 1u) << callbackId;
    return answers.empty() ? SimHost::Answer{} : answers[0];
  }
  // Creates the service and lets its start-up lookup finish.
  std::shared_ptr<LaunchReview> started() {
    auto review = host.plugin<LaunchReview>("LaunchReview");
    // The start-up request must be over before a test calls serveLookup(), or it could pick up the
    // reply meant for a later launch.
    host.settle();
    return review;
  }
  // The request path goes on with "?bundleId=...", so "/lookup" has to match without the query.
  void serveLookup(int status, const std::string& body) {
    server.answer("/lookup", {status, body});
  }

  // Members are built in this order and destroyed in reverse: the constructor reads
  // server.address() while building host, and host is gone before the server stops.
  LocalHttpServer server;
  SimHost host;
};

// Nothing opened is no success: the page hears why.
TEST_F(LaunchReviewTest, ALaunchThatTheDesktopCannotOpenFails) {
  started();
  host.sim->opener->handledSchemes.erase("itms-apps");
  launch("Rev1", "123456");
  host.sim->opener->handledSchemes.insert("itms-apps");
  host.sim->opener->failure = "the desktop could not open the itms-apps: URL: it failed";
  launch("Rev2", "123456");
  // Failed launches are listed too: opened() records each address handed to the opener, not each
  // success.
  EXPECT_EQ(opened().size(), 2u);
  EXPECT_EQ(only("Rev1").status, TVLResultStatus_Error);
  EXPECT_EQ(only("Rev1").message,
            "no application for " + std::string(kNewPage) + "123456?action=write-review");
  EXPECT_EQ(only("Rev2").status, TVLResultStatus_Error);
  EXPECT_EQ(only("Rev2").message, "the desktop could not open the itms-apps: URL: it failed");
}

TEST_F(LaunchReviewTest, OpensTheReviewPageForAGivenIdentifierAtOnce) {
  started();
  launch("Rev1", "123456");
  EXPECT_EQ(opened(), std::vector<std::string>{std::string(kNewPage) + "123456?action=write-review"});
  EXPECT_EQ(only("Rev1").status, TVLResultStatus_OK);
  EXPECT_TRUE(only("Rev1").message.is_null());
  // A number works the same; the page's text cannot reach past its part of the address.
  launch("Rev2", 42);
  launch("Rev3", "1?x=y#z");
  EXPECT_EQ(opened()[1], std::string(kNewPage) + "42?action=write-review");
  // The characters ?, = and # became %3F, %3D and %23. A raw # would have turned
  // "?action=write-review" into part of a fragment.
  EXPECT_EQ(opened()[2], std::string(kNewPage) + "1%3Fx%3Dy%23z?action=write-review");
  // Whole floats read as integers; huge ones and fractions keep their JSON form.
  launch("Rev4", 7.0);
  launch("Rev5", 1e300);
  launch("Rev6", 2.5);
  EXPECT_EQ(opened()[3], std::string(kNewPage) + "7?action=write-review");
  // JSON writes 1e300 as 1e+300, and the plus sign is escaped to %2B.
  EXPECT_EQ(opened()[4], std::string(kNewPage) + "1e%2B300?action=write-review");
  EXPECT_EQ(opened()[5], std::string(kNewPage) + "2.5?action=write-review");
}

TEST_F(LaunchReviewTest, ChoosesTheAddressFormBySystemVersion) {
  auto review = host.plugin<LaunchReview>("LaunchReview");
  // The version is read on each call and not kept from creation: the same object gives the long
  // address for 10.3 and the short one for 11.0.
  host.sim->deviceFacts->version = "10.3";
  EXPECT_EQ(review->storePageURL("99"),
            "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
            "?type=Purple+Software&id=99&action=write-review");
  host.sim->deviceFacts->version = "11.0";
  EXPECT_EQ(review->storePageURL("99"), std::string(kNewPage) + "99?action=write-review");
}

TEST_F(LaunchReviewTest, LooksTheIdentifierUpOnceAtStart) {
  // The first record belongs to another bundle, so opening 222 and not 111 shows that the record
  // is chosen by its bundleId and not by its position.
  serveLookup(200, R"({"resultCount":2,"results":[{"bundleId":"a","trackId":111},)"
                   R"({"bundleId":"org.example.notes","trackId":222}]})");
  started();
  ASSERT_EQ(server.requests().size(), 1u);
  std::string head = server.requests()[0];
  // rfind with position 0 can match only at the very start, so this is a prefix test on the
  // request line.
  EXPECT_EQ(head.rfind("GET /lookup?bundleId=org.example.notes HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos);

  launch("Rev1");
  launch("Rev2");
  // The count is still one: both launches used the identifier kept from the start-up lookup.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(opened(), (std::vector<std::string>(2, std::string(kNewPage) + "222?action=write-review")));
  EXPECT_EQ(only("Rev1").status, TVLResultStatus_OK);
}

TEST_F(LaunchReviewTest, ReportsLookupFailuresToTheLaunchOnly) {
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  // A 404 is quoted in the message, while a 302 and an empty 200 share the unknown error. Valid
  // JSON with no results, or with a record that lacks a bundleId, counts as not found.
  for (auto [status, body, message] : {
           Case{200, R"({"resultCount":0,"results":[]})",
                "The application could not be found in the store."},
           Case{200, R"({"results":[{"trackId":5}]})",
                "The application could not be found in the store."},
           Case{404, "gone", "The server returned a 404 error"},
           Case{302, "", "An unknown server error occurred"},
           Case{200, "", "An unknown server error occurred"},
           Case{200, "{not json", "The data is not valid JSON."},
       }) {
    // Only the first round creates the service and sends a start-up request; later rounds get the
    // same service back. That gives the total checked below: 1 start-up request and 6 launches
    // make 7.
    started();
    serveLookup(status, body);
    // Each round adds one answer, so the ids run Rev0, Rev1 and so on, and only() never counts an
    // earlier round's answer.
    std::string callbackId = "Rev" + std::to_string(host.answers().size());
    launch(callbackId);
    auto answer = only(callbackId);
    EXPECT_EQ(answer.status, TVLResultStatus_Error) << message;
    EXPECT_EQ(answer.message, std::string(message));
    EXPECT_FALSE(answer.keepCallback);
  }
  // The start-up lookup failed too, with no launch to tell.
  EXPECT_EQ(server.requests().size(), 7u);
  EXPECT_TRUE(opened().empty());

  // A failed lookup is not remembered: the same service asks again and now finds identifier 7.
  serveLookup(200, R"({"results":[{"bundleId":"org.example.notes","trackId":7}]})");
  launch("Found");
  EXPECT_EQ(only("Found").status, TVLResultStatus_OK);
  EXPECT_EQ(opened(), std::vector<std::string>{std::string(kNewPage) + "7?action=write-review"});
}

TEST_F(LaunchReviewTest, LaunchWaitsForTheLookupOffTheMainThread) {
  // The start-up lookup runs before any reply is set and finds nothing, so the launch below has to
  // do a lookup of its own.
  started();
  serveLookup(200, R"({"results":[{"bundleId":"x","trackId":8}]})");
  host.sim->webView()->postScriptMessage("tavolin",
                                         json::array({"Rev1", "LaunchReview", "launch", {nullptr}}));
  // The action has returned; the answer comes once the lookup is done.
  EXPECT_TRUE(host.answersFor("Rev1").empty());
  host.settle();
  EXPECT_EQ(only("Rev1").status, TVLResultStatus_OK);
  EXPECT_EQ(opened().size(), 1u);
}

class LaunchReviewWithoutServerTest : public LaunchReviewTest {
 protected:
  // The base still starts its own server, as value_or evaluates server.address() either way, but
  // the lookups go to the unused port.
  LaunchReviewWithoutServerTest()
      : LaunchReviewTest("http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort())) {}
};

TEST_F(LaunchReviewWithoutServerTest, ReportsAnUnknownServerError) {
  started();
  launch("Rev1");
  // A refused connection gives the page the same text as a 302 reply.
  EXPECT_EQ(only("Rev1").message, "An unknown server error occurred");
  EXPECT_TRUE(opened().empty());
}

TEST_F(LaunchReviewTest, FollowsTheRatingPromptUntilItIsDismissed) {
  auto& controller = *host.sim->reviewController;
  host.call("Rate", "LaunchReview", "rating");
  EXPECT_EQ(controller.requests, 1);
  controller.levelChanged(7, "<MainWindow: 0x7>");  // not the prompt: no event
  controller.showPrompt();
  controller.dismissPrompt();
  host.settle();
  auto answers = host.answersFor("Rate");
  // One command answers three times on one callback, which therefore has to stay open until
  // "dismissed"; only that last answer releases it.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].message, "requested");
  EXPECT_EQ(answers[1].message, "shown");
  EXPECT_EQ(answers[2].message, "dismissed");
  EXPECT_TRUE(answers[0].keepCallback);
  EXPECT_TRUE(answers[1].keepCallback);
  EXPECT_FALSE(answers[2].keepCallback);

  // A window the platform reports by its class counts too.
  host.call("Rate2", "LaunchReview", "rating");
  host.sim->platform.notificationCenter->post(WindowDidBecomeVisibleNotification, nullptr,
                                              {{"className", "SKStoreReviewPresentationWindow"}});
  host.sim->platform.notificationCenter->post(WindowDidBecomeVisibleNotification, nullptr,
                                              {{"className", "UIWindow"}});
  host.settle();
  // The two are "requested" and the answer to the SKStoreReviewPresentationWindow notification;
  // the plain UIWindow adds none.
  EXPECT_EQ(host.answersFor("Rate2").size(), 2u);
}

TEST_F(LaunchReviewTest, ANewLevelForThePromptReplacesItsMonitor) {
  host.call("Rate", "LaunchReview", "rating");
  host.sim->reviewController->showPrompt();
  host.sim->reviewController->showPrompt();
  host.settle();
  auto answers = host.answersFor("Rate");
  // The order is requested, shown, shown, dismissed. No prompt was dismissed here: the last answer
  // comes from the first monitor being replaced, after the new prompt has been announced.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[2].message, "shown");
  EXPECT_EQ(answers[3].message, "dismissed");
}

TEST_F(LaunchReviewTest, RatingNeedsAReviewController) {
  host.sim->platform.reviewController.reset();
  // The view controller is built after the reset, so it starts on a platform that has no review
  // controller.
  TVLViewController controller(host.sim->platform);
  controller.view();
  host.settle();
  auto web = host.sim->webView();
  web->postScriptMessage("tavolin", json::array({"Rate", "LaunchReview", "rating", json::array()}));
  host.settle();
  std::vector<SimHost::Answer> answers = host.answersFor("Rate");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, TVLResultStatus_Error);
  EXPECT_EQ(answers[0].message, "This system has no in-app rating dialog");
}

TEST(LaunchReviewScanner, ReadsFieldsFromRecordText) {
  struct Case {
    const char* key;
    const char* text;
    json value;
  };
  for (const auto& [key, text, value] : std::vector<Case>{
           {"trackId", R"({"bundleId":"a.b", "trackId": 123456, "x":1})", "123456"},
           {"bundleId", R"({"bundleId" : "a.b",})", "a.b"},
           {"trackId", R"({"bundleId":"a.b","trackId":123})", nullptr},  // no comma after it
           {"name", R"({"name":"Hello, world","n":1})", "Hello, world"},
           // No comma closes the quote: the value stays as far as the last comma went.
           {"name", R"({"name":"a, b, c"})", "a, b"},
           {"missing", R"({"a":1,})", nullptr},
           {"k", R"({"k" 1,})", nullptr},
           {"path", R"({"path":"a\/b\\c\"d\ne","x":1})", "a/b\\c\"d\ne"},
           {"u", R"({"u":"caf\u00e9 \u263A","x":1})", "caf\xC3\xA9 \xE2\x98\xBA"},
           {"u", R"({"u":"\uD83D\uDE00","x":1})", "\xF0\x9F\x98\x80"},
           // The four characters after "u" go, whatever they are.
           {"u", R"({"u":"\u00zz!","x":1})", std::string("\0!", 2)},
           {"u", R"({"u":"end\u4","x":1})", "end\x04"},
       }) {
    EXPECT_EQ(LaunchReview::valueForKey(key, text), value) << key << " in " << text;
  }
  // A parsed record needs no scanning: the number stays a number, no comma has to follow it, and a
  // missing key gives null.
  EXPECT_EQ(LaunchReview::valueForKey("trackId", json{{"trackId", 5}}), 5);
  EXPECT_TRUE(LaunchReview::valueForKey("trackId", json::object()).is_null());
}

}  // namespace
}  // namespace tvl::test
