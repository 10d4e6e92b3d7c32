/*
 * Follows a share command from its arguments to the system share sheet and back to the answer sent
 * to the page. The sheet is presented in a later turn of the loop, so a test posts, calls turn(),
 * inspects sheet().shown and then ends the sheet with close(), which triggers the answer. A second
 * fixture takes the share sheet away to check the refusals.
 */
#include <gtest/gtest.h>

#include "plugins/sharing/SocialSharing.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

class SharingSheetTest : public ::testing::Test {
 protected:
  // The configure hook lets a derived fixture change the simulated platform; it is handed over
  // while host_ is being built.
  explicit SharingSheetTest(std::function<void(SimPlatform&)> configure = {})
      : host_({.features = {{"SocialSharing", "SocialSharing"}},
               .info = R"({"SocialSharingExcludeActivities": ["com.example.print"]})",
               .configure = std::move(configure)}) {}

  SimShareSheet& sheet() { return *host_.sim->shareSheet; }
  // Runs what is due (the sheet is presented in a later turn of the loop).
  void turn() { host_.sim->runLoop->runUntilIdle(); }
  SimHost::Answer onlyAnswer(const std::string& id) {
    auto answers = host_.answersFor(id);
    EXPECT_EQ(answers.size(), 1u);
    // A missing answer has already been reported, and the default value keeps the test from
    // indexing an empty list.
    return answers.empty() ? SimHost::Answer{} : answers[0];
  }

  SimHost host_;
};

TEST_F(SharingSheetTest, AvailableAnswersAnInteger) {
  host_.post("a", "SocialSharing", "available", json::array());
  auto answer = onlyAnswer("a");
  EXPECT_EQ(answer.message, 1);
  // The comparison above would accept 1.0 as well, so the type is checked on its own.
  EXPECT_TRUE(answer.message.is_number_integer());
}

TEST_F(SharingSheetTest, ShareWithNothingOpensAnEmptySheetAndAnswersFalse) {
  host_.post("s", "SocialSharing", "share", {nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_TRUE(sheet().shown.empty());  // presented after the action has returned
  turn();
  ASSERT_EQ(sheet().shown.size(), 1u);
  EXPECT_TRUE(sheet().shown[0].request.items.empty());
  EXPECT_FALSE(sheet().shown[0].request.subject);
  EXPECT_EQ(sheet().shown[0].request.excludedActivityTypes,
            std::vector<std::string>{"com.example.print"});
  sheet().close(0, std::nullopt, false);
  EXPECT_EQ(onlyAnswer("s").message, false);
}

TEST_F(SharingSheetTest, ShareWithOptionsListsTextFilesThenLinkAndAnswersARecord) {
  // The null among the files is skipped, so the items are the text, one file and the link; the
  // subject is kept apart from them.
  host_.post("o", "SocialSharing", "shareWithOptions",
             {{{"message", "Look"},
               {"subject", "Subj"},
               {"files", {"data:text/plain;df:n.txt;base64,aGk=", nullptr}},
               {"url", "http://x.org/a b"}}});
  host_.post("c", "SocialSharing", "shareWithOptions", {{{"message", "Again"}}});
  turn();
  ASSERT_EQ(sheet().shown.size(), 2u);
  const auto& items = sheet().shown[0].request.items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, ShareItem::Kind::Text);
  EXPECT_EQ(items[0].text, "Look");
  EXPECT_EQ(items[1].kind, ShareItem::Kind::File);
  EXPECT_NE(items[1].text.find("/n.txt"), std::string::npos);
  EXPECT_EQ(items[2].kind, ShareItem::Kind::Link);
  EXPECT_EQ(items[2].text, "http://x.org/a%20b");
  EXPECT_EQ(sheet().shown[0].request.subject, "Subj");
  EXPECT_FALSE(sheet().shown[0].request.popoverSourceRect);

  // Both sheets are open at once, and closing each one answers its own command. Without a picked
  // app the record holds an empty string, not null.
  sheet().close(0, "com.example.mail", true);
  sheet().close(1, std::nullopt, false);
  EXPECT_EQ(onlyAnswer("o").message, (json{{"completed", true}, {"app", "com.example.mail"}}));
  EXPECT_EQ(onlyAnswer("c").message, (json{{"completed", false}, {"app", ""}}));
}

TEST_F(SharingSheetTest, TheStoredFileGoesUnlessThePickedTargetWasAbandoned) {
  // The file is removed after a cancel with no app picked and after a completed share. It stays
  // when an app was picked but did not complete.
  struct Case {
    std::optional<std::string> activity;
    bool completed;
    bool fileRemains;
  } cases[] = {{std::nullopt, false, false}, {"com.x", true, false}, {"com.x", false, true}};
  std::size_t n = 0;
  for (const auto& c : cases) {
    host_.post("f", "SocialSharing", "share",
               {nullptr, nullptr, {"data:text/plain;df:k.txt;base64,aGk="}, nullptr, nullptr});
    turn();
    auto path = host_.plugin<SocialSharing>("SocialSharing")->tempStoredFile();
    ASSERT_TRUE(path && std::filesystem::exists(*path));
    sheet().close(n++, c.activity, c.completed);
    EXPECT_EQ(std::filesystem::exists(*path), c.fileRemains);
  }
}

TEST_F(SharingSheetTest, PopoverPointsAtThePageRectangleOrBelowTheHostView) {
  sheet().popover = true;
  LogCapture log;
  host_.post("p", "SocialSharing", "share", {nullptr, nullptr, nullptr, nullptr, "10,20,30,40"});
  // Three numbers do not make a rectangle, so this request gets the fallback: 400 by 400, centred
  // across the host view with its top at the view's lower edge. The left edge is cut to a whole
  // number toward zero, so a width of 375 gives -12.5 and then -12.
  host_.post("q", "SocialSharing", "share", {nullptr, nullptr, nullptr, nullptr, "10,20,30"});
  turn();
  ASSERT_EQ(sheet().shown.size(), 2u);
  EXPECT_EQ(sheet().shown[0].request.popoverSourceRect, (Rect{10, 20, 30, 40}));
  EXPECT_TRUE(log.contains("test 10"));
  Rect host = host_.sim->viewTree->root().frame();
  EXPECT_EQ(
      sheet().shown[1].request.popoverSourceRect,
      (Rect{static_cast<double>(static_cast<int>(host.width * 0.5 - 200)), host.height, 400, 400}));
}

TEST_F(SharingSheetTest, CanShareViaChecksEachChannelThenTheSocialServices) {
  auto& sim = *host_.sim;
  sim.mail->canSend = false;
  sim.opener->handledSchemes.insert("whatsapp");
  sim.social->available.insert("com.apple.social.facebook");
  // Status 1 means available and 9 not. Facebook has no handled scheme here, but its service is
  // registered, and that is enough. Null or an unknown name is answered as not available.
  struct Case {
    json channel;
    bool available;
  } cases[] = {{"EMAIL", false},
               {"sms", true},
               {"WhatsApp", true},
               {"instagram", false},
               {"com.apple.social.facebook", true},  // no application, but the service
               {"com.apple.social.twitter", false},
               {"com.apple.social.sinaweibo", false},
               {"carrier pigeon", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    host_.post("v", "SocialSharing", "canShareVia", {nullptr, nullptr, nullptr, nullptr, c.channel});
    auto answers = host_.answersFor("v");
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().status, c.available ? 1 : 9) << c.channel;
    if (!c.available) {
      EXPECT_EQ(answers.back().message, "not available");
    }
    sim.webView()->evaluations.clear();
  }
  host_.post("e", "SocialSharing", "canShareViaEmail", json::array());
  EXPECT_EQ(onlyAnswer("e").message, "not available");
  // This command just takes the coordinates and sends no answer.
  host_.post("i", "SocialSharing", "setIPadPopupCoordinates", {"1,2,3,4"});
  EXPECT_TRUE(host_.answersFor("i").empty());
}

class SharingWithoutSheetTest : public SharingSheetTest {
 protected:
  SharingWithoutSheetTest()
      : SharingSheetTest([](SimPlatform& sim) { sim.platform.shareSheet = nullptr; }) {}
};

TEST_F(SharingWithoutSheetTest, SharingIsNotAvailable) {
  // The available command answers with 0, while the share commands fail at once, before the loop
  // has taken a turn.
  host_.post("a", "SocialSharing", "available", json::array());
  host_.post("s", "SocialSharing", "share", {"m", nullptr, nullptr, nullptr, nullptr});
  host_.post("o", "SocialSharing", "shareWithOptions", {{{"message", "m"}}});
  EXPECT_EQ(onlyAnswer("a").message, 0);
  EXPECT_EQ(onlyAnswer("s").message, "not available");
  EXPECT_EQ(onlyAnswer("o").status, 9);
}

}  // namespace
}  // namespace tvl::test
