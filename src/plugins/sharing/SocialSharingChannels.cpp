/*
 * Shares through one chosen channel: a social compose screen, mail, text messages, Instagram or
 * WhatsApp, and also saves images to the photo library. Each action turns the page's positional
 * arguments into a draft or request and hands it to a platform service. Mail, messages and the
 * open-in menu store the command before presenting, because their completion answers through
 * answerCommand. The social screens and WhatsApp's text route carry the callback identifier in
 * their completion instead. Image routes to the open-in menu first write the picture to a file
 * with a fixed name, which the next share overwrites.
 */
#include <fstream>
#include <iterator>

#include "platform/AlertPresenter.h"
#include "platform/AppFolders.h"
#include "platform/DeviceFacts.h"
#include "platform/MessageComposer.h"
#include "platform/Pasteboard.h"
#include "platform/PhotoLibrary.h"
#include "platform/RunLoop.h"
#include "platform/SocialComposer.h"
#include "platform/SystemOpener.h"
#include "platform/URL.h"
#include "plugins/sharing/SSURLEncoding.h"
#include "plugins/sharing/SocialSharing.h"
#include "runtime/TVLIntValue.h"
#include "runtime/TVLRegex.h"

namespace tvl {

namespace {

constexpr const char* kPlainTextType = "public.utf8-plain-text";

json argument(const TVLInvokedUrlCommand& command, std::size_t index) {
  return command.argumentAtIndex(index).value();
}

// Keeps a missing argument apart from an empty one: "" is still a value, while null or a number is
// nothing.
std::optional<std::string> stringOrNothing(const json& value) {
  return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

// Entries that are not strings are dropped, so ["a", 1, "b"] gives "a" and "b". A value that is
// not an array gives nothing rather than an empty list.
std::optional<std::vector<std::string>> stringList(const json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& item : value)
    if (item.is_string()) list.push_back(item);
  return list;
}

TVLPluginResult error(const std::string& message) {
  return TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, message);
}
TVLPluginResult okBool(bool value) {
  return TVLPluginResult::resultWithStatusMessageAsBool(TVLResultStatus_OK, value);
}

// Nothing means the file could not be opened; an empty file gives an empty vector, which
// shareViaEmail accepts as an attachment.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The text after `start` up to the next ";" (or the end).
std::string partAfter(const std::string& text, const std::string& start) {
  // The text must contain `start`, since the search result is used unchecked; attachmentFor makes
  // sure of it before each call. In "df:a.png;data:image/png;base64,AAAA", the part after "df:" is
  // "a.png" and the part after "data:" is "image/png".
  auto from = text.find(start) + start.size();
  return text.substr(from, text.find(';', from) - from);
}

std::string afterLast(const std::string& text, char c) {
  auto at = text.rfind(c);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// A reference without "data:" uses the bytes passed in and takes its name from the path. One with
// "data:" carries its own content, type and perhaps name, so the bytes are not used.
MailAttachment attachmentFor(const std::string& reference, std::vector<std::uint8_t> bytes) {
  std::string name = SocialSharing::getBasenameFromAttachmentPath(reference);
  if (name.find("data:") == std::string::npos) {
    std::string fileName = afterLast(name, '/');
    auto dot = fileName.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "gz". A name without a dot gives an empty
    // extension, and an extension without a known type gives an empty type.
    std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    return MailAttachment{std::move(bytes),
                          SocialSharing::getMimeTypeFromFileExtension(extension).value_or(""),
                          fileName};
  }
  std::string mimeType = partAfter(name, "data:");
  // A "df:" part names the file. Otherwise the name comes from the type, so "image/png" gives
  // "attachment.png".
  std::string fileName = name.find("df:") != std::string::npos
                             ? partAfter(name, "df:")
                             : "attachment." + afterLast(mimeType, '/');
  // The content is what follows the last comma, as base64 itself holds none. Content that cannot
  // be decoded becomes an empty attachment.
  auto decoded = SocialSharing::dataFromBase64String(afterLast(name, ','));
  return MailAttachment{decoded.value_or(std::vector<std::uint8_t>()), mimeType, fileName};
}

// WhatsApp reads its query without decoding "=" and "&" first.
std::string whatsAppEscaped(const std::string& text) {
  // The general escaping must come first. It also escapes "%", so a "%3D" put in beforehand would
  // turn into "%253D". In this order "a=b&c" becomes "a%3Db%26c".
  std::string escaped = SSPercentEscapedString(text), out;
  for (char c : escaped) {
    if (c == '=')
      out += "%3D";
    else if (c == '&')
      out += "%26";
    else
      out += c;
  }
  return out;
}

}  // namespace

void SocialSharing::shareVia(const TVLInvokedUrlCommand& command) {
  auto type = argument(command, 4);
  shareViaInternal(command, type.is_string() ? type.get<std::string>() : std::string());
}

void SocialSharing::shareViaTwitter(const TVLInvokedUrlCommand& command) {
  shareViaInternal(command, SLServiceTypeTwitter);
}

void SocialSharing::shareViaFacebook(const TVLInvokedUrlCommand& command) {
  shareViaInternal(command, SLServiceTypeFacebook);
}

// Opens the same compose screen as shareViaFacebook, and with a message also schedules a hint
// telling the user to paste it. The hint text is argument 4, empty when left out.
void SocialSharing::shareViaFacebookWithPasteMessageHint(const TVLInvokedUrlCommand& command) {
  auto message = stringOrNothing(argument(command, 0));
  if (message) {
    auto weak = weakSelf();
    auto hint = stringOrNothing(argument(command, 4)).value_or("");
    auto runLoop = platform().runLoop;
    // Delayed so that the compose screen, requested below without waiting, comes first. The
    // pasteboard is left alone when the Facebook application cannot be opened.
    runLoop->postAfter(1, [weak, runLoop, message = *message, hint] {
      auto self = weak.lock();
      if (!self || !self->canShareViaFacebook()) return;
      const auto& p = self->platform();
      if (p.pasteboard) p.pasteboard->setValue(message, kPlainTextType);
      if (!p.alertPresenter) return;
      auto presenter = p.alertPresenter;
      auto notice = presenter->showNotice("", hint);
      // Holds the presenter and the notice instead of the plugin, so the notice is taken down even
      // if the plugin has gone by then.
      runLoop->postAfter(2.8, [presenter, notice] { presenter->dismissNotice(notice); });
    });
  }
  shareViaInternal(command, SLServiceTypeFacebook);
}

// Entries that are not images and a link that does not parse are left out of the post; the rest is
// still offered.
void SocialSharing::shareViaInternal(const TVLInvokedUrlCommand& command, const std::string& type) {
  auto social = platform().socialComposer;
  SocialPost post{type, stringOrNothing(argument(command, 0)), {}, {}};
  json files = argument(command, 2);
  for (const auto& file : files.is_array() ? files : json::array())
    if (auto image = getImage(file)) post.images.push_back(image);
  if (auto url = stringOrNothing(argument(command, 3)))
    if (auto link = URL::parse(SSURLEncodedString(*url)))
      post.urls.push_back(link->absoluteString());
  auto weak = weakSelf();
  auto callbackId = command.callbackId();
  // A failure text outranks the result code. Code 1 answers true and 0 answers "cancelled"; any
  // other code is decided by whether the service is available.
  auto completion = [weak, callbackId, command, type](SocialComposeResult result,
                                                      const std::string& failure) {
    auto self = weak.lock();
    if (!self) return;
    if (!failure.empty()) {
      self->sendPluginResult(error(failure), callbackId);
    } else if (result == 1) {
      self->sendPluginResult(okBool(true), callbackId);
    } else if (result == 0) {
      self->sendPluginResult(error("cancelled"), callbackId);
    } else {
      self->sendPluginResult(
          self->isAvailableForSharing(command, type) ? okBool(true) : error("not available"),
          callbackId);
    }
  };
  // A service without a compose screen cannot be shared to.
  if (!social || !social->present(post, completion))
    sendPluginResult(error("not available"), callbackId);
}

// Starts from an empty draft, so recipients and attachments of an earlier mail do not carry over.
void SocialSharing::cycleTheGlobalMailComposer() {
  globalMailComposer = MailDraft{};
}

// Arguments are body, subject, to, cc, bcc and files. Everything is checked before the composer is
// shown, and the command is stored only once the draft is complete.
void SocialSharing::shareViaEmail(const TVLInvokedUrlCommand& command) {
  auto mail = platform().mailComposer;
  if (!isEmailAvailable()) {
    sendPluginResult(error("not available"), command.callbackId());
    return;
  }
  cycleTheGlobalMailComposer();
  MailDraft& draft = *globalMailComposer;
  if (auto body = stringOrNothing(argument(command, 0))) {
    // Compiled once, on first use. A body with a tag such as "<b>" counts as HTML, while "a < b"
    // stays plain because no ">" follows. If the pattern does not compile, the body is sent as
    // plain text.
    static const auto html = TVLRegex::compile("<[^>]+>");
    draft.body = body;
    draft.bodyIsHTML = html && html->find(*body);
  }
  draft.subject = stringOrNothing(argument(command, 1));
  draft.toRecipients = stringList(argument(command, 2));
  draft.ccRecipients = stringList(argument(command, 3));
  draft.bccRecipients = stringList(argument(command, 4));
  json files = argument(command, 5);
  for (const auto& file : files.is_array() ? files : json::array()) {
    auto fileURL = getFile(file);
    auto url = fileURL ? URL::parse(*fileURL) : std::nullopt;
    auto bytes = url ? readFile(url->path()) : std::nullopt;
    // One unreadable entry ends the whole share with an error instead of sending a mail that lacks
    // it. The string test guards attachmentFor, which takes the entry as text.
    if (!bytes || !file.is_string()) {
      sendPluginResult(error("invalid attachment"), command.callbackId());
      return;
    }
    draft.attachments.push_back(attachmentFor(file, std::move(*bytes)));
  }
  setCommand(command);
  auto weak = weakSelf();
  // The draft is captured as a copy, although it is a reference here, so a later share that resets
  // the global draft does not change this one.
  platform().runLoop->post([weak, mail, draft] {
    mail->present(draft, [weak](MailComposeResult result) {
      // Results other than Sent, such as closing the composer, answer OK with false and not an
      // error.
      if (auto self = weak.lock()) self->answerCommand(okBool(result == MailComposeResult::Sent));
    });
  });
}

// Message, subject and image come in a record as argument 0; the recipients are one
// comma-separated text in argument 1.
void SocialSharing::shareViaSMS(const TVLInvokedUrlCommand& command) {
  auto messages = platform().messageComposer;
  if (!canShareViaSMS()) {
    sendPluginResult(error("not available"), command.callbackId());
    return;
  }
  json options = argument(command, 0);
  auto option = [&](const char* key) {
    return options.is_object() && options.contains(key) ? options[key] : json();
  };
  MessageDraft draft{
      stringOrNothing(option("message")), stringOrNothing(option("subject")), std::nullopt, {}};
  json image = option("image");
  // Where messages cannot carry attachments the image is left out and the text is still offered.
  // The composer is known to exist here, because canShareViaSMS has checked it.
  if (!image.is_null() && messages->offersAttachments())
    if (auto fileURL = getFile(image)) draft.attachmentURLs.push_back(*fileURL);
  if (auto recipients = stringOrNothing(argument(command, 1))) {
    // Created only when the argument is a string, so a missing list stays apart from a given one.
    // Parts are not trimmed: "1, 2" gives "1" and " 2".
    draft.recipients.emplace();
    std::size_t start = 0;
    for (std::size_t at; (at = recipients->find(',', start)) != std::string::npos; start = at + 1)
      draft.recipients->push_back(recipients->substr(start, at - start));
    draft.recipients->push_back(recipients->substr(start));
  }
  setCommand(command);
  auto weak = weakSelf();
  platform().runLoop->post([weak, messages, draft] {
    messages->present(draft, [weak](MessageComposeResult result, const std::string& failure) {
      auto self = weak.lock();
      if (!self) return;
      self->answerCommand(failure.empty() ? okBool(result == MessageComposeResult::Sent)
                                          : error(failure));
    });
  });
}

// From system version 9, or when the version is unknown, the channel passes without being found
// installed. On version 8 the application must be found.
bool SocialSharing::passesVersionGate(bool channelInstalled) const {
  auto facts = platform().deviceFacts;
  bool atLeast9 = !facts || tvl_intValueOfString(facts->systemVersion()) >= 9;
  return atLeast9 || channelInstalled;
}

// Encodes at quality 1.0 and answers the file's address, or nothing when there is no codec or when
// encoding or writing fails.
std::optional<std::string> SocialSharing::writeTemporaryImage(const std::filesystem::path& path,
                                                              const Image& image) const {
  auto codec = platform().imageCodec;
  auto jpeg = codec ? codec->encodeJPEG(image, 1.0) : std::nullopt;
  if (!jpeg || !writeAtomically(path, *jpeg)) return std::nullopt;
  return URL::fileURLWithPath(path.string()).absoluteString();
}

// The callbacks hold the plugin weakly, so a menu that is still open does not keep it alive.
OpenInMenu::Delegate SocialSharing::openInDelegate() {
  auto weak = weakSelf();
  return OpenInMenu::Delegate{
      [weak](const std::string& application) {
        if (auto self = weak.lock())
          self->documentInteractionControllerWillBeginSendingToApplication(application);
      },
      [weak] {
        if (auto self = weak.lock()) self->documentInteractionControllerDidDismissOpenInMenu();
      }};
}

// Pass withDelegate only after setCommand: the delegate's dismissal answers the stored command,
// which would otherwise belong to some earlier share.
void SocialSharing::presentOpenInMenu(const OpenInRequest& request, bool withDelegate) {
  documentInteractionController = request;
  if (auto menu = platform().openInMenu)
    menu->present(request, withDelegate ? openInDelegate() : OpenInMenu::Delegate{});
}

// Offers one image through the open-in menu, with the caption both as an annotation and on the
// pasteboard. The page is answered when the menu is dismissed.
void SocialSharing::shareViaInstagram(const TVLInvokedUrlCommand& command) {
  if (!passesVersionGate(canShareViaInstagram()) || !platform().appFolders) {
    sendPluginResult(error("not available"), command.callbackId());
    return;
  }
  auto caption = stringOrNothing(argument(command, 0));
  json files = argument(command, 2);
  // Only the first entry is used, and the emptiness test must come before indexing.
  auto image = files.is_array() && !files.empty() ? getImage(files[0]) : nullptr;
  auto path = platform().appFolders->temporaryFolder() / "instagram.igo";
  // Without an image, a file left by an earlier share is offered.
  if (image) writeTemporaryImage(path, *image);
  OpenInRequest request{URL::fileURLWithPath(path.string()).absoluteString(),
                        "com.instagram.exclusivegram", nlohmann::json()};
  if (caption) {
    request.annotation = nlohmann::json{{"InstagramCaption", *caption}};
    if (auto pasteboard = platform().pasteboard) pasteboard->setValue(*caption, kPlainTextType);
  }
  setCommand(command);
  auto weak = weakSelf();
  platform().runLoop->post([weak, request] {
    if (auto self = weak.lock()) self->presentOpenInMenu(request, true);
  });
}

// With an image the file goes through the open-in menu, and the message and link are not used.
// Otherwise text and link go into a WhatsApp address, and the page is answered by the outcome of
// opening it.
void SocialSharing::shareViaWhatsApp(const TVLInvokedUrlCommand& command) {
  if (!passesVersionGate(canShareViaWhatsApp()) || !platform().appFolders) {
    sendPluginResult(error("not available"), command.callbackId());
    return;
  }
  json files = argument(command, 2);
  if (auto image = files.is_array() && !files.empty() ? getImage(files[0]) : nullptr) {
    auto path = platform().appFolders->documentsFolder() / "whatsAppTmp.jpg";
    writeTemporaryImage(path, *image);
    // Must come before the menu is presented, since its dismissal answers the stored command.
    setCommand(command);
    presentOpenInMenu(
        {URL::fileURLWithPath(path.string()).absoluteString(), "net.whatsapp.image", json()}, true);
    return;
  }
  std::string text = stringOrNothing(argument(command, 0)).value_or("");
  if (auto url = stringOrNothing(argument(command, 3)))
    text = text.empty() ? *url : text + " " + SSURLEncodedString(*url);
  // Each optional part brings its own trailing "&", so a missing one leaves no gap. With both
  // given as 7 and 123 and the text "Hi", the query is "abid=7&phone=123&text=Hi".
  std::string receiver, phone;
  if (auto abid = stringOrNothing(argument(command, 4)))
    receiver = "abid=" + whatsAppEscaped(*abid) + "&";
  if (auto number = stringOrNothing(argument(command, 5)))
    phone = "phone=" + whatsAppEscaped(*number) + "&";
  auto opener = platform().systemOpener;
  if (!opener) {
    sendPluginResult(error("not available"), command.callbackId());
    return;
  }
  auto weak = weakSelf();
  auto callbackId = command.callbackId();
  opener->openURL("whatsapp://send?" + receiver + phone + "text=" + whatsAppEscaped(text),
                  [weak, callbackId](const SystemOpener::Failure& failure) {
                    if (auto self = weak.lock())
                      self->sendPluginResult(
                          failure ? error(*failure)
                                  : TVLPluginResult::resultWithStatus(TVLResultStatus_OK),
                          callbackId);
                  });
}

// Has no page command behind it, so a missing image or folder ends it quietly.
void SocialSharing::openImage(const std::string& imageName) {
  auto image = getImage(imageName);
  if (!image || !platform().appFolders) return;
  auto path = platform().appFolders->documentsFolder() / "myTempImage.jpg";
  writeTemporaryImage(path, *image);
  // No delegate, because there is no command here for the dismissal to answer.
  presentOpenInMenu({URL::fileURLWithPath(path.string()).absoluteString(), "", json()}, false);
}

// The images are argument 0 here, not argument 2 as in the share actions. Reading and saving run
// in the background, and the strong reference keeps the plugin alive until the loop ends.
void SocialSharing::saveToPhotoAlbum(const TVLInvokedUrlCommand& command) {
  setCommand(command);
  auto library = platform().photoLibrary;
  auto delegate = commandDelegate();
  if (!delegate) return;
  json files = argument(command, 0);
  auto self = std::static_pointer_cast<SocialSharing>(shared_from_this());
  delegate->runInBackground([self, library, delegate, files] {
    bool anyImage = false;
    for (const auto& file : files.is_array() ? files : json::array()) {
      auto image = self->getImage(file);
      // Unusable entries are skipped. Without a photo library they all are, which leads to the
      // error after the loop.
      if (!image || !library) continue;
      anyImage = true;
      // Saving may finish after this background work, so its callback holds the plugin weakly and
      // sends nothing once it is gone.
      std::weak_ptr<SocialSharing> weak = self;
      library->saveImage(*image, [weak, delegate](const std::optional<std::string>& failure) {
        auto owner = weak.lock();
        if (!owner) return;
        delegate->sendPluginResult(
            failure ? error(*failure) : TVLPluginResult::resultWithStatus(TVLResultStatus_OK),
            owner->commandCallbackId());
      });
    }
    // Sent only when no entry could be handed to the library; otherwise each save reports its own
    // outcome.
    if (!anyImage)
      delegate->sendPluginResult(error("no valid image was passed"), self->commandCallbackId());
  });
}

}  // namespace tvl
