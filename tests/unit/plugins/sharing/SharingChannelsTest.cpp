/*
 * Checks the SocialSharing commands that go to one particular channel: social compose screens,
 * mail, text messages, WhatsApp, Instagram and the photo album. A test posts a command under a
 * callback id, looks at what the simulated screens recorded, ends a screen by its index with a
 * chosen result, and compares the answers filed under the id. Screens are numbered in the order
 * they were shown, so a command that is refused early takes no number. Mail, text message and
 * Instagram commands show their screen only after the run loop has turned; the social screens and
 * the WhatsApp menu are there at once.
 */
#include <gtest/gtest.h>

#include "platform/AppFolders.h"
#include "plugins/sharing/SocialSharing.h"
#include "runtime/TVLBase64.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

// The answers of one failed command, as `messages` lists them.
std::vector<json> failed(const std::string& text) {
  // The object has to have the same shape as the one messages() builds for a failed answer, or no
  // comparison could match.
  std::vector<json> list;
  list.push_back(json::object({{"error", text}}));
  return list;
}

class SharingChannelsTest : public ::testing::Test {
 protected:
  SharingChannelsTest() : host_({.features = {{"SocialSharing", "SocialSharing"}}}) {
    // A real one-pixel JPEG from the host's own codec, because the commands drop whatever does not
    // decode as an image.
    auto jpeg = host_.sim->platform.imageCodec->encodeJPEG(Image{1, 1, {0, 0, 0, 255}}, 1.0);
    image_ = "data:image/jpeg;base64," + base64Encode(*jpeg);
  }

  SimPlatform& sim() { return *host_.sim; }
  // Runs the work that commands have put off to the main loop, such as showing a mail screen.
  void turn() { sim().runLoop->runUntilIdle(); }
  // Lists the answers of one callback, oldest first. Status 1 keeps the bare message, so a success
  // without a value appears as null; any other status becomes an object with the text under
  // "error".
  std::vector<json> messages(const std::string& id) {
    std::vector<json> found;
    for (const auto& answer : host_.answersFor(id))
      found.push_back(answer.status == 1 ? answer.message : json{{"error", answer.message}});
    return found;
  }

  SimHost host_;
  std::string image_;
};

TEST_F(SharingChannelsTest, ComposeScreensAttachImagesOnlyAndAnswerByResult) {
  // The second attachment is plain text and is left out, so one image remains. In the address the
  // first # stays as the fragment mark and the second becomes %23.
  host_.post("t", "SocialSharing", "shareViaTwitter", {"Hi", nullptr, {image_, "data:text/plain;base64,aGk="},
                                      "http://x.org/#a#b"});
  ASSERT_EQ(sim().social->shown.size(), 1u);
  const auto& post = sim().social->shown[0].post;
  EXPECT_EQ(post.serviceType, "com.apple.social.twitter");
  EXPECT_EQ(post.initialText, "Hi");
  EXPECT_EQ(post.images.size(), 1u);
  EXPECT_EQ(post.urls, std::vector<std::string>{"http://x.org/#a%23b"});
  host_.post("f", "SocialSharing", "shareViaFacebook", {"Hi", nullptr, nullptr, nullptr});
  host_.post("o", "SocialSharing", "shareVia", {"Hi", nullptr, nullptr, nullptr, "com.apple.social.sinaweibo"});
  // This service gets no screen and is refused, so the next command, "x", has screen number 3 and
  // not 4.
  host_.post("u", "SocialSharing", "shareVia", {"Hi", nullptr, nullptr, nullptr, "com.example.nothing"});
  host_.post("x", "SocialSharing", "shareViaTwitter", {"Hi", nullptr, nullptr, nullptr});
  sim().social->available.insert("com.apple.social.twitter");
  // The first argument is the screen, here 0 to 3 for "t", "f", "o" and "x"; the second is its
  // result. Result 1 answers true and result 0 answers "cancelled".
  sim().social->finish(0, 1);
  sim().social->finish(1, 0);
  sim().social->finish(2, 5);
  // A screen that could not be shown is no post, however available the service is.
  sim().social->finish(3, -1, "the desktop could not open the https: URL: no browser");
  EXPECT_EQ(messages("t"), std::vector<json>{true});
  EXPECT_EQ(messages("f"), failed("cancelled"));
  EXPECT_EQ(messages("o"), failed("not available"));
  EXPECT_EQ(messages("u"), failed("not available"));
  EXPECT_EQ(messages("x"), failed("the desktop could not open the https: URL: no browser"));
}

TEST_F(SharingChannelsTest, FacebookHintIsPastedAndShownForTwoPointEightSeconds) {
  sim().opener->handledSchemes.insert("fb");
  host_.post("f", "SocialSharing", "shareViaFacebookWithPasteMessageHint", {"Msg", nullptr, nullptr, nullptr, "Paste it"});
  EXPECT_EQ(sim().social->shown.size(), 1u);
  // The hint is due one second after the command: nothing has happened at 0.99 s, and at 1.01 s
  // the text is pasted and the notice is up.
  sim().runLoop->advance(0.99);
  EXPECT_TRUE(sim().pasteboard->values.empty());
  sim().runLoop->advance(0.02);
  ASSERT_EQ(sim().pasteboard->values.size(), 1u);
  EXPECT_EQ(sim().pasteboard->values[0], (std::pair<std::string, std::string>{"Msg", "public.utf8-plain-text"}));
  ASSERT_EQ(sim().alerts->notices.size(), 1u);
  EXPECT_EQ(sim().alerts->notices[0].message, "Paste it");
  // The notice should go at 1 + 2.8 = 3.8 s. The clock stands at 3.71 s after this step and at
  // 3.91 s after the next, one on each side.
  sim().runLoop->advance(2.7);
  EXPECT_FALSE(sim().alerts->notices[0].dismissed);
  sim().runLoop->advance(0.2);
  EXPECT_TRUE(sim().alerts->notices[0].dismissed);
}

TEST_F(SharingChannelsTest, MailBodiesRecipientsAndAttachments) {
  // The arguments are message, subject, to, cc, bcc and files, and a null leaves its field out.
  host_.post("m", "SocialSharing", "shareViaEmail",
             {"<b>bold</b>", "Subj", {"a@x.org"}, nullptr, {"c@x.org"},
              {"data:application/pdf;df:report.pdf;base64,JVBERg==",
               "data:image/png;base64,iVBO"}});
  // A lone angle bracket does not make the body HTML; the <b> element in the first mail does.
  host_.post("p", "SocialSharing", "shareViaEmail", {"a < b", nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_TRUE(sim().mail->shown.empty());
  turn();
  ASSERT_EQ(sim().mail->shown.size(), 2u);
  const auto& draft = sim().mail->shown[0].draft;
  EXPECT_TRUE(draft.bodyIsHTML);
  EXPECT_EQ(draft.subject, "Subj");
  EXPECT_EQ(draft.toRecipients, std::vector<std::string>{"a@x.org"});
  // A null list leaves the field unset, which differs from an empty list of recipients.
  EXPECT_FALSE(draft.ccRecipients);
  EXPECT_EQ(draft.bccRecipients, std::vector<std::string>{"c@x.org"});
  ASSERT_EQ(draft.attachments.size(), 2u);
  // The name comes from the df: part of the data URI. The second attachment has none and is called
  // "attachment" with an extension taken from image/png.
  EXPECT_EQ(draft.attachments[0].fileName, "report.pdf");
  EXPECT_EQ(draft.attachments[0].mimeType, "application/pdf");
  EXPECT_EQ(draft.attachments[0].data, (TVLBytes{'%', 'P', 'D', 'F'}));
  EXPECT_EQ(draft.attachments[1].fileName, "attachment.png");
  EXPECT_EQ(draft.attachments[1].mimeType, "image/png");
  EXPECT_FALSE(sim().mail->shown[1].draft.bodyIsHTML);
  // The screen's result answers the command stored last.
  sim().mail->finish(1, MailComposeResult::Cancelled);
  sim().mail->finish(0, MailComposeResult::Sent);
  // Both results land on "p": false for the cancelled second screen, then true for the first one,
  // which was sent.
  EXPECT_EQ(messages("p"), (std::vector<json>{false, true}));
}

TEST_F(SharingChannelsTest, MailFromAFileTakesItsNameAndType) {
  // The attachment below is given as a path inside the application's package, so its name and type
  // can come only from the path: notes.txt and, by its extension, text/plain.
  host_.app.write("www/doc/notes.txt", "n");
  host_.post("m", "SocialSharing", "shareViaEmail", {nullptr, nullptr, nullptr, nullptr, nullptr, {"www/doc/notes.txt"}});
  turn();
  ASSERT_EQ(sim().mail->shown.size(), 1u);
  const auto& attachment = sim().mail->shown[0].draft.attachments.at(0);
  EXPECT_EQ(attachment.fileName, "notes.txt");
  EXPECT_EQ(attachment.mimeType, "text/plain");
}

TEST_F(SharingChannelsTest, MailRefusesUnreadableAttachmentsAndMissingMail) {
  // One unreadable attachment stops the whole mail; it is not sent with the rest.
  host_.post("m", "SocialSharing", "shareViaEmail", {"b", nullptr, nullptr, nullptr, nullptr, {"/no/such/file.pdf"}});
  turn();
  EXPECT_TRUE(sim().mail->shown.empty());
  EXPECT_EQ(messages("m"), failed("invalid attachment"));
  sim().mail->canSend = false;
  // No turn() is needed here: when mail cannot be sent, the refusal comes before any work is put
  // off.
  host_.post("n", "SocialSharing", "shareViaEmail", {"b", nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(messages("n"), failed("not available"));
}

TEST_F(SharingChannelsTest, TextMessagesSplitRecipientsAndAttachTheImageFile) {
  // The recipients come as one string and are split at the comma. The image travels as a file,
  // hence one attachment URL.
  host_.post("s", "SocialSharing", "shareViaSMS", {{{"message", "Hi"}, {"image", image_}}, "123,456"});
  host_.post("t", "SocialSharing", "shareViaSMS", {{{"subject", "S"}}, nullptr});
  turn();
  ASSERT_EQ(sim().messages->shown.size(), 2u);
  const auto& draft = sim().messages->shown[0].draft;
  EXPECT_EQ(draft.body, "Hi");
  EXPECT_EQ(draft.recipients, (std::vector<std::string>{"123", "456"}));
  EXPECT_EQ(draft.attachmentURLs.size(), 1u);
  EXPECT_FALSE(sim().messages->shown[1].draft.recipients);
  sim().messages->finish(1, MessageComposeResult::Sent);
  EXPECT_EQ(messages("t"), std::vector<json>{true});
  host_.post("v", "SocialSharing", "shareViaSMS", {{{"message", "Hi"}}, nullptr});
  turn();
  // This is the third screen shown, so its index is 2. The reason given with the failure becomes
  // the error text unchanged.
  sim().messages->finish(2, MessageComposeResult::Failed, "the desktop could not open the sms: URL");
  EXPECT_EQ(messages("v"), failed("the desktop could not open the sms: URL"));
  sim().messages->canSend = false;
  host_.post("u", "SocialSharing", "shareViaSMS", {json::object(), nullptr});
  EXPECT_EQ(messages("u"), failed("not available"));
}

TEST_F(SharingChannelsTest, WhatsAppTextGoesToTheSendURL) {
  // The arguments are message, subject, files, address, abid and phone. The message and address
  // are escaped as one query value, so = and & become %3D and %26. An address is first made valid
  // and then escaped again: "a b" becomes a%20b and then a%2520b, the same as an address that
  // already held %20.
  struct Case {
    json arguments;
    const char* url;
  } cases[] = {
      {{"a=b&c", nullptr, nullptr, nullptr, nullptr, nullptr}, "whatsapp://send?text=a%3Db%26c"},
      {{nullptr, nullptr, nullptr, "http://x.org/a%20b", nullptr, nullptr},
       "whatsapp://send?text=http://x.org/a%2520b"},
      {{"Hi", nullptr, json::array(), "http://x.org/a b", nullptr, nullptr},
       "whatsapp://send?text=Hi%20http://x.org/a%2520b"},
      {{"Hi", nullptr, nullptr, nullptr, "abc123", "31612345678"},
       "whatsapp://send?abid=abc123&phone=31612345678&text=Hi"},
      // Values cannot add query keys of their own.
      {{"Hi", nullptr, nullptr, nullptr, "x&text=evil", "1 2"},
       "whatsapp://send?abid=x%26text%3Devil&phone=1%202&text=Hi"},
  };
  for (const auto& c : cases) {
    // Clearing the list lets each case find its own address at index 0.
    sim().opener->opened.clear();
    host_.post("w", "SocialSharing", "shareViaWhatsApp", c.arguments);
    // The address is recorded although nothing handles the whatsapp scheme; the refusals are
    // checked after the loop.
    ASSERT_EQ(sim().opener->opened.size(), 1u);
    EXPECT_EQ(sim().opener->opened[0], c.url);
  }
  // Without WhatsApp nothing opened, and each says so.
  std::vector<json> refusals;
  // Each case used the id "w", so its answers form one list in the order of the table.
  for (const auto& c : cases) refusals.push_back(failed(std::string("no application for ") + c.url)[0]);
  EXPECT_EQ(messages("w"), refusals);
}

TEST_F(SharingChannelsTest, WhatsAppAndInstagramImagesGoThroughTheOpenInMenu) {
  // Capturing has to begin before choose(), which is what writes the log line.
  LogCapture log;
  // With an image the message does not go to the send URL: the picture is written to a file and
  // offered in the open-in menu instead.
  host_.post("w", "SocialSharing", "shareViaWhatsApp", {"Hi", nullptr, {image_}, nullptr, nullptr, nullptr});
  ASSERT_EQ(sim().openIn->shown.size(), 1u);
  auto documents = sim().platform.appFolders->documentsFolder();
  EXPECT_EQ(sim().openIn->shown[0].request.uti, "net.whatsapp.image");
  EXPECT_TRUE(std::filesystem::exists(documents / "whatsAppTmp.jpg"));
  EXPECT_TRUE(sim().opener->opened.empty());
  sim().openIn->choose(0, "net.whatsapp.WhatsApp");
  EXPECT_TRUE(log.contains("SocialSharing app selected: net.whatsapp.WhatsApp"));
  // The answer comes with the choice of an application and carries no value.
  EXPECT_EQ(messages("w"), std::vector<json>{nullptr});

  host_.post("i", "SocialSharing", "shareViaInstagram", {"Caption", nullptr, {image_}});
  turn();
  ASSERT_EQ(sim().openIn->shown.size(), 2u);
  const auto& request = sim().openIn->shown[1].request;
  EXPECT_EQ(request.uti, "com.instagram.exclusivegram");
  // The caption travels twice, in the annotation for the receiving application and on the
  // pasteboard.
  EXPECT_EQ(request.annotation, (nlohmann::json{{"InstagramCaption", "Caption"}}));
  EXPECT_NE(request.fileURL.find("instagram.igo"), std::string::npos);
  EXPECT_EQ(sim().pasteboard->values.back().first, "Caption");
  EXPECT_TRUE(std::filesystem::exists(sim().platform.appFolders->temporaryFolder() / "instagram.igo"));
  sim().openIn->choose(1, "com.burbn.instagram");
  EXPECT_EQ(messages("i"), std::vector<json>{nullptr});
}

TEST_F(SharingChannelsTest, OlderSystemsNeedTheApplicationInstalled) {
  // On 8.4 a missing application is refused beforehand with "not available", where the newer path
  // tries the address and reports "no application for ...".
  sim().deviceFacts->version = "8.4";
  host_.post("w", "SocialSharing", "shareViaWhatsApp", {"Hi", nullptr, nullptr, nullptr, nullptr, nullptr});
  host_.post("i", "SocialSharing", "shareViaInstagram", {"Hi", nullptr, json::array()});
  EXPECT_EQ(messages("w"), failed("not available"));
  EXPECT_EQ(messages("i"), failed("not available"));
  // A handled scheme counts as an installed application, so the same text command now succeeds.
  sim().opener->handledSchemes.insert("whatsapp");
  host_.post("x", "SocialSharing", "shareViaWhatsApp", {"Hi", nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(messages("x"), std::vector<json>{nullptr});
}

TEST_F(SharingChannelsTest, PhotoAlbumAnswersOncePerSavedImage) {
  // Two of the three entries are images, so two are saved and two answers arrive; the bad entry is
  // passed over without an error.
  host_.post("p", "SocialSharing", "saveToPhotoAlbum", {{image_, "not an image", image_}});
  sim().settle();
  EXPECT_EQ(sim().photos->saved().size(), 2u);
  EXPECT_EQ(messages("p"), (std::vector<json>{nullptr, nullptr}));

  // Only when no entry at all is an image does the command fail, with a single answer.
  host_.post("n", "SocialSharing", "saveToPhotoAlbum", {{"nothing"}});
  sim().settle();
  EXPECT_EQ(messages("n"), failed("no valid image was passed"));

  sim().photos->failure = "The disk is full.";
  host_.post("f", "SocialSharing", "saveToPhotoAlbum", {{image_}});
  sim().settle();
  EXPECT_EQ(messages("f"), failed("The disk is full."));
}

TEST_F(SharingChannelsTest, OpenImageOffersTheImageWithoutAnswering) {
  // A direct call has no callback id, so even choosing an application below must leave the list of
  // answers empty.
  host_.plugin<SocialSharing>("SocialSharing")->openImage(image_);
  ASSERT_EQ(sim().openIn->shown.size(), 1u);
  EXPECT_EQ(sim().openIn->shown[0].request.uti, "");
  EXPECT_TRUE(std::filesystem::exists(sim().platform.appFolders->documentsFolder() / "myTempImage.jpg"));
  sim().openIn->choose(0, "app");
  EXPECT_TRUE(host_.answers().empty());
}

}  // namespace
}  // namespace tvl::test
