/*
 * Tells whether a channel can be shared to, and presents the system share sheet for text, images,
 * files and a link. The two share actions end in shareInternal, which builds one request and posts
 * its presentation to the run loop; the sheet's completion then answers the page. The sheet's
 * callbacks hold the plugin weakly, so one that arrives after it is gone does nothing. Channels
 * that are answered later by a composer or menu first store their command with setCommand, and
 * answerCommand replies to the command stored last, so a lock guards that slot.
 */
#include "plugins/sharing/SocialSharing.h"

#include "platform/Bundle.h"
#include "platform/MessageComposer.h"
#include "platform/RunLoop.h"
#include "platform/ShareSheet.h"
#include "platform/SocialComposer.h"
#include "platform/SystemOpener.h"
#include "platform/Text.h"
#include "plugins/sharing/SSURLEncoding.h"
#include "runtime/TVLIntValue.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(SocialSharing)

namespace {

// The argument at raw position `index`; null when the command has fewer.
json argument(const TVLInvokedUrlCommand& command, std::size_t index) {
  return command.argumentAtIndex(index).value();
}

// A missing key and a record that is not an object both give null, so callers need only test the
// type they want.
json field(const json& record, const char* key) {
  return record.is_object() && record.contains(key) ? record[key] : json();
}

// Empty parts are kept and there is at least one part: "1,,2" gives "1", "" and "2", and an empty
// text gives one empty part. The count therefore shows whether a page sent exactly four
// coordinates.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

TVLPluginResult okResult() {
  return TVLPluginResult::resultWithStatus(TVLResultStatus_OK);
}
TVLPluginResult notAvailable() {
  return TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, "not available");
}

}  // namespace

SocialSharing::SocialSharing() {
  defineActions<SocialSharing>({
      {"available:", &SocialSharing::available},
      {"share:", &SocialSharing::share},
      {"shareWithOptions:", &SocialSharing::shareWithOptions},
      {"canShareVia:", &SocialSharing::canShareVia},
      {"canShareViaEmail:", &SocialSharing::canShareViaEmail},
      {"setIPadPopupCoordinates:", &SocialSharing::setIPadPopupCoordinates},
      {"shareVia:", &SocialSharing::shareVia},
      {"shareViaTwitter:", &SocialSharing::shareViaTwitter},
      {"shareViaFacebook:", &SocialSharing::shareViaFacebook},
      {"shareViaFacebookWithPasteMessageHint:",
       &SocialSharing::shareViaFacebookWithPasteMessageHint},
      {"shareViaEmail:", &SocialSharing::shareViaEmail},
      {"shareViaSMS:", &SocialSharing::shareViaSMS},
      {"shareViaInstagram:", &SocialSharing::shareViaInstagram},
      {"shareViaWhatsApp:", &SocialSharing::shareViaWhatsApp},
      {"saveToPhotoAlbum:", &SocialSharing::saveToPhotoAlbum},
  });
}

// Needs the plugin to be owned by a shared_ptr already, so it cannot be used from the constructor.
// The cast is needed because shared_from_this answers the base type.
std::weak_ptr<SocialSharing> SocialSharing::weakSelf() {
  return std::static_pointer_cast<SocialSharing>(shared_from_this());
}

// Answers 1 or 0 with an OK status, so a missing share sheet is a normal answer here, while
// shareInternal reports it as an error.
void SocialSharing::available(const TVLInvokedUrlCommand& command) {
  sendPluginResult(TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK,
                                                                 platform().shareSheet ? 1 : 0),
                   command.callbackId());
}

// Gathers the positional arguments into the record that shareWithOptions takes from the page.
// Arguments left out become null, which shareInternal passes over.
void SocialSharing::share(const TVLInvokedUrlCommand& command) {
  json options{{"message", argument(command, 0)},
               {"subject", argument(command, 1)},
               {"files", argument(command, 2)},
               {"url", argument(command, 3)},
               {"iPadCoordinates", argument(command, 4)}};
  shareInternal(command, options, true);
}

void SocialSharing::shareWithOptions(const TVLInvokedUrlCommand& command) {
  shareInternal(command, argument(command, 0), false);
}

// Builds the request in the order text, files, link. A value of the wrong type is left out and the
// rest is still shared. With isBooleanResponse the page gets a bare true or false, otherwise a
// record with "completed" and "app".
void SocialSharing::shareInternal(const TVLInvokedUrlCommand& command, const json& options,
                                  bool isBooleanResponse) {
  auto sheet = platform().shareSheet;
  if (!sheet) {
    sendPluginResult(notAvailable(), command.callbackId());
    return;
  }
  json message = field(options, "message"), subject = field(options, "subject"),
       files = field(options, "files"), url = field(options, "url"),
       coordinates = field(options, "iPadCoordinates");
  // Only split here; popoverSourceRect checks the count when the sheet is about to be shown.
  std::vector<std::string> anchorParts;
  if (coordinates.is_string()) anchorParts = split(coordinates.get<std::string>(), ',');

  ShareSheetRequest request;
  if (message.is_string())
    request.items.push_back({ShareItem::Kind::Text, message.get<std::string>(), nullptr});
  // Anything but an array, null included, counts as an empty list.
  for (const auto& file : files.is_array() ? files : json::array()) {
    // The image reading is tried first, so an entry that is a readable image is never sent as a
    // plain file. An entry that is neither is left out without an error.
    if (auto image = getImage(file)) {
      request.items.push_back({ShareItem::Kind::Image, "", image});
    } else if (auto fileURL = getFile(file)) {
      request.items.push_back({ShareItem::Kind::File, *fileURL, nullptr});
    }
  }
  if (url.is_string()) {
    // Escaping comes before parsing, so that characters a URI may not hold do not make the parse
    // fail. A link that still does not parse is dropped.
    if (auto link = URL::parse(SSURLEncodedString(url)))
      request.items.push_back({ShareItem::Kind::Link, link->absoluteString(), nullptr});
  }
  if (subject.is_string()) request.subject = subject.get<std::string>();
  nlohmann::json excluded =
      platform().bundle
          ? platform().bundle->objectForInfoDictionaryKey("SocialSharingExcludeActivities")
          : nlohmann::json();
  for (const auto& type : excluded.is_array() ? excluded : nlohmann::json::array())
    if (type.is_string()) request.excludedActivityTypes.push_back(type);

  auto weak = weakSelf();
  auto callbackId = command.callbackId();
  // Captures the callback identifier by value, because the command is only a reference and the
  // sheet finishes long after this method has returned.
  auto completion = [weak, callbackId, isBooleanResponse](
                        const std::optional<std::string>& activityType, bool completed) {
    auto self = weak.lock();
    if (!self) return;
    // Stored files are removed when the sheet closes without a chosen activity or when the
    // activity completed. They stay when an activity was chosen but reports that it did not
    // complete.
    if (!activityType || completed) self->cleanupStoredFiles();
    if (isBooleanResponse) {
      self->sendPluginResult(
          TVLPluginResult::resultWithStatusMessageAsBool(TVLResultStatus_OK, completed),
          callbackId);
    } else {
      json record{{"completed", completed}, {"app", activityType.value_or("")}};
      self->sendPluginResult(
          TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK, record),
          callbackId);
    }
  };
  // The lambda is mutable because the popover rectangle is written into its own copy of the
  // request just before presenting.
  platform().runLoop->post([weak, sheet, request, anchorParts, completion]() mutable {
    auto self = weak.lock();
    if (!self) return;
    // Worked out at presentation time, so the default rectangle follows the host view's frame at
    // that moment.
    if (sheet->presentsAsPopover())
      request.popoverSourceRect = self->popoverSourceRect(anchorParts);
    sheet->present(request, completion);
  });
}

// Where a popover sheet points: the page's own rectangle, or a 400 by 400 area centred
// horizontally on the host view, starting at its bottom edge.
std::optional<Rect> SocialSharing::popoverSourceRect(
    const std::vector<std::string>& anchorParts) const {
  // Any count other than four falls through to the default area.
  if (anchorParts.size() == 4) {
    TVLLog("test {}", tvl_intValueOfString(anchorParts[0]));
    return getPopupRectFromIPadPopupCoordinates(anchorParts);
  }
  // Without a host view there is no frame to measure, so no rectangle is given.
  if (!viewController()) return std::nullopt;
  Rect frame = viewController()->view()->frame();
  // For a frame 1024 wide and 768 high this gives x = 1024 * 0.5 - 200 = 312 and y = 768, with a
  // size of 400 by 400. The numbers go through text so that both cases share one conversion.
  return getPopupRectFromIPadPopupCoordinates(
      {std::to_string(static_cast<int>(frame.width * 0.5 - 200)),
       std::to_string(static_cast<int>(frame.height)), "400", "400"});
}

// The parts are left, top, width and height, read as whole numbers. Any other count gives a
// default Rect.
Rect SocialSharing::getPopupRectFromIPadPopupCoordinates(const std::vector<std::string>& comps) {
  if (comps.size() != 4) return Rect{};
  return Rect{static_cast<double>(tvl_intValueOfString(comps[0])),
              static_cast<double>(tvl_intValueOfString(comps[1])),
              static_cast<double>(tvl_intValueOfString(comps[2])),
              static_cast<double>(tvl_intValueOfString(comps[3]))};
}

void SocialSharing::setIPadPopupCoordinates(const TVLInvokedUrlCommand& command) {
  auto value = argument(command, 0);
  _popupCoordinates = value.is_string() ? value.get<std::string>() : std::string();
}

// The channel name is argument 4, the same position shareVia reads. The rows are matched without
// regard to case, so "SMS" finds "sms".
void SocialSharing::canShareVia(const TVLInvokedUrlCommand& command) {
  auto value = argument(command, 4);
  std::string channel = value.is_string() ? value.get<std::string>() : std::string();
  std::string name = asciiLowercase(channel);
  // Row names must be in lower case, since they are compared with the lowercased channel.
  const std::pair<const char*, bool (SocialSharing::*)() const> rows[] = {
      {"sms", &SocialSharing::canShareViaSMS},
      {"email", &SocialSharing::isEmailAvailable},
      {"whatsapp", &SocialSharing::canShareViaWhatsApp},
      {"instagram", &SocialSharing::canShareViaInstagram},
      {"com.apple.social.facebook", &SocialSharing::canShareViaFacebook},
      {"com.apple.social.twitter", &SocialSharing::canShareViaTwitter},
  };
  bool available = false;
  for (const auto& [row, predicate] : rows)
    if (name == row && (this->*predicate)()) available = true;
  // Second chance for a channel whose row is absent or said no: Facebook, for one, is available
  // through its installed application or through the social composer. The original spelling is
  // passed because that comparison is exact.
  if (!available) available = isAvailableForSharing(command, channel);
  sendPluginResult(available ? okResult() : notAvailable(), command.callbackId());
}

void SocialSharing::canShareViaEmail(const TVLInvokedUrlCommand& command) {
  sendPluginResult(isEmailAvailable() ? okResult() : notAvailable(), command.callbackId());
}

bool SocialSharing::isEmailAvailable() const {
  auto mail = platform().mailComposer;
  return mail && mail->canSendMail();
}

bool SocialSharing::canShareViaSMS() const {
  auto messages = platform().messageComposer;
  return messages && messages->canSendText();
}

namespace {
// A platform without an opener counts as one where the application is not installed.
bool canOpen(const Platform& platform, const char* url) {
  return platform.systemOpener && platform.systemOpener->canOpenURL(url);
}
}  // namespace

bool SocialSharing::canShareViaWhatsApp() const {
  return canOpen(platform(), "whatsapp://app");
}
bool SocialSharing::canShareViaInstagram() const {
  return canOpen(platform(), "instagram://app");
}
bool SocialSharing::canShareViaFacebook() const {
  return canOpen(platform(), "fb://");
}
bool SocialSharing::canShareViaTwitter() const {
  return canOpen(platform(), "twitter://");
}

// Types outside this list are answered with false without asking the composer. The command plays
// no part in the decision.
bool SocialSharing::isAvailableForSharing(const TVLInvokedUrlCommand&,
                                          const std::string& type) const {
  auto social = platform().socialComposer;
  if (!social) return false;
  for (const char* known : {SLServiceTypeFacebook, SLServiceTypeTwitter, SLServiceTypeTencentWeibo,
                            SLServiceTypeSinaWeibo})
    if (type == known) return social->isAvailableForServiceType(type);
  return false;
}

void SocialSharing::documentInteractionControllerWillBeginSendingToApplication(
    const std::string& application) {
  TVLLog("SocialSharing app selected: {}", application);
}

// Choosing an application is only logged; the page is answered here, when the menu goes away.
void SocialSharing::documentInteractionControllerDidDismissOpenInMenu() {
  answerCommand(okResult());
}

// There is one slot, so a later command replaces an earlier one that is still waiting. The lock is
// needed because saveToPhotoAlbum reads the slot from background work.
void SocialSharing::setCommand(const TVLInvokedUrlCommand& command) {
  std::lock_guard lock(mutex_);
  command_ = command;
}

std::optional<std::string> SocialSharing::commandCallbackId() const {
  std::lock_guard lock(mutex_);
  return command_ ? command_->callbackId() : std::nullopt;
}

// The command is copied under the lock and answered after the lock is released, so sending never
// runs with the mutex held. Without a stored command nothing is sent.
void SocialSharing::answerCommand(const TVLPluginResult& result) {
  std::optional<TVLInvokedUrlCommand> command;
  {
    std::lock_guard lock(mutex_);
    command = command_;
  }
  if (command) sendPluginResult(result, command->callbackId());
}

}  // namespace tvl
