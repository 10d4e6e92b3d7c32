/*
 * Checks what a mail draft looks like when it reaches the email portal: recipients, texts and
 * attachment files. The fake portal copies each request during the call, and the tests then
 * compare the copies and read the attachments from disk. No mail application is involved.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "LinuxMailComposer.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

namespace fs = std::filesystem;

// Walks a list of C strings that ends with a null pointer; a null list gives an empty result, as
// for a draft without bcc.
std::vector<std::string> copied(const char* const* list) {
  std::vector<std::string> values;
  for (; list && *list; ++list) values.emplace_back(*list);
  return values;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Copies what the portal would receive at the moment of the call.
class FakeEmailPortal : public EmailPortal {
 public:
  struct Received {
    std::vector<std::string> addresses, cc, bcc, attachments;
    std::optional<std::string> subject, body;
  };

  bool available() const override { return true; }
  void compose(const Request& request, MailComposer::Completion completion) override {
    // The request holds bare pointers, and the tests look at the values after present has
    // returned, so the strings are copied here.
    Received r{copied(request.addresses), copied(request.cc), copied(request.bcc),
               copied(request.attachments), std::nullopt, std::nullopt};
    // A std::string cannot be made from a null pointer, so an absent subject stays nullopt.
    if (request.subject) r.subject = request.subject;
    if (request.body) r.body = request.body;
    received.push_back(std::move(r));
    completions.push_back(std::move(completion));
  }

  std::vector<Received> received;
  std::vector<MailComposer::Completion> completions;
};

class LinuxMailComposerTest : public testing::Test {
 protected:
  MailAttachment attachment(const std::string& name, const std::string& bytes) {
    return MailAttachment{{bytes.begin(), bytes.end()}, "image/png", name};
  }

  test::TestApp folder;
  std::shared_ptr<FakeEmailPortal> portal = std::make_shared<FakeEmailPortal>();
  // Uses folder and portal, so it has to be declared after both.
  LinuxMailComposer composer{portal, folder.root() / "mail-attachments"};
};

TEST_F(LinuxMailComposerTest, TheRecipientListsReachThePortalAsTheDraftHoldsThem) {
  // Addresses longer than a short string's inline buffer live on the heap, where a freed list
  // shows at once.
  MailDraft draft;
  draft.toRecipients = {{"ann.example.person@example.com", "a@example.com"}};
  draft.ccRecipients = {{"carl.example.person@example.org"}};
  draft.subject = "Hello";
  draft.body = "Body text";
  composer.present(draft, nullptr);
  ASSERT_EQ(portal->received.size(), 1u);
  const auto& received = portal->received[0];
  EXPECT_EQ(received.addresses,
            (std::vector<std::string>{"ann.example.person@example.com", "a@example.com"}));
  EXPECT_EQ(received.cc, std::vector<std::string>{"carl.example.person@example.org"});
  EXPECT_TRUE(received.bcc.empty());
  EXPECT_EQ(received.subject, "Hello");
  EXPECT_EQ(received.body, "Body text");
  EXPECT_TRUE(received.attachments.empty());
}

TEST_F(LinuxMailComposerTest, AttachmentsOfTheSameNameArriveWithTheirOwnContents) {
  MailDraft first;
  // Three attachments end up wanting the same file name, the third only once its path is stripped.
  // Written under that one name, they would overwrite each other; the different contents would
  // show it.
  first.attachments = {attachment("image.png", "first"), attachment("image.png", "second"),
                       attachment("../image.png", "third")};
  MailDraft later;
  later.attachments = {attachment("image.png", "later")};
  composer.present(first, nullptr);
  composer.present(later, nullptr);
  ASSERT_EQ(portal->received.size(), 2u);
  const auto& files = portal->received[0].attachments;
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(contents(files[0]), "first");
  EXPECT_EQ(contents(files[1]), "second");
  EXPECT_EQ(contents(files[2]), "third");
  // The mail application shows the names: the first keeps its own, the others stay close.
  EXPECT_EQ(fs::path(files[0]).filename(), "image.png");
  EXPECT_EQ(fs::path(files[1]).filename(), "image-2.png");
  EXPECT_EQ(fs::path(files[2]).filename(), "image-3.png");
  // Going up two levels must lead to the attachments folder, so each file sits in a subfolder
  // directly below it. This also shows that the ../ in the third name did not lead out.
  for (const auto& file : files)
    EXPECT_EQ(fs::path(file).parent_path().parent_path(), folder.root() / "mail-attachments");
  // A later draft leaves the files an earlier one handed over alone.
  ASSERT_EQ(portal->received[1].attachments.size(), 1u);
  EXPECT_EQ(contents(portal->received[1].attachments[0]), "later");
  EXPECT_EQ(contents(files[0]), "first");
}

TEST_F(LinuxMailComposerTest, AnAttachmentThatCannotBeWrittenFailsTheDraft) {
  // A plain file takes the path of the attachments folder, so no folder can be made there.
  folder.write("mail-attachments", "a file where the folder should be");
  MailDraft draft;
  draft.attachments = {attachment("report.pdf", "bytes")};
  // Starts empty, so a completion that is never called cannot pass for a failure reported.
  std::optional<MailComposeResult> result;
  composer.present(draft, [&](MailComposeResult r) { result = r; });
  EXPECT_TRUE(portal->received.empty());
  EXPECT_EQ(result, MailComposeResult::Failed);
}

}  // namespace
}  // namespace tvl
