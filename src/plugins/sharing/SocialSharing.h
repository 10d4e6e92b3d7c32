/*
 * Hands text, links, images and files to the platform's sharing screens and reports the outcome to
 * the script that asked. Channel methods read their inputs by position from the command, resolve
 * attachments through getImage or getFile, and pass a draft, post or request to a platform
 * service. Some actions answer with a callback id they captured; others store their command with
 * setCommand first, and the answer later goes to the command stored by then. That stored command
 * and the path of the last stored file are shared between threads under one mutex.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ImageCodec.h"
#include "platform/MailComposer.h"
#include "platform/OpenInMenu.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

// Sharing of text, links, images and files: the system share sheet, named channels (social
// services, mail, text messages, Instagram, WhatsApp) and the photo library.
class SocialSharing : public TVLPlugin {
 public:
  SocialSharing();

  // Share sheet and availability.
  void available(const TVLInvokedUrlCommand& command);
  void share(const TVLInvokedUrlCommand& command);
  void shareWithOptions(const TVLInvokedUrlCommand& command);
  void canShareVia(const TVLInvokedUrlCommand& command);
  void canShareViaEmail(const TVLInvokedUrlCommand& command);
  void setIPadPopupCoordinates(const TVLInvokedUrlCommand& command);

  // Channels.
  void shareVia(const TVLInvokedUrlCommand& command);
  void shareViaTwitter(const TVLInvokedUrlCommand& command);
  void shareViaFacebook(const TVLInvokedUrlCommand& command);
  void shareViaFacebookWithPasteMessageHint(const TVLInvokedUrlCommand& command);
  void shareViaEmail(const TVLInvokedUrlCommand& command);
  void shareViaSMS(const TVLInvokedUrlCommand& command);
  void shareViaInstagram(const TVLInvokedUrlCommand& command);
  void shareViaWhatsApp(const TVLInvokedUrlCommand& command);
  void saveToPhotoAlbum(const TVLInvokedUrlCommand& command);
  // Offers one image to other applications; answers nothing.
  void openImage(const std::string& imageName);

  // Channel predicates.
  bool isEmailAvailable() const;
  bool canShareViaSMS() const;
  bool canShareViaWhatsApp() const;
  bool canShareViaInstagram() const;
  bool canShareViaFacebook() const;
  bool canShareViaTwitter() const;
  bool isAvailableForSharing(const TVLInvokedUrlCommand& command, const std::string& type) const;

  // Attachments and files. Any thread.
  std::shared_ptr<const Image> getImage(const json& imageName) const;
  // Gives a file URL rather than a path. Downloads and data URLs are written to disk first, so a
  // call can wait on the network and replaces the path kept in tempStoredFile_.
  std::optional<std::string> getFile(const json& fileName);
  std::string storeInFile(const std::string& fileName,
                          const std::optional<std::vector<std::uint8_t>>& fileData);
  // Works on the single path that tempStoredFile returns, which is the file stored last.
  void cleanupStoredFiles();
  static std::optional<std::vector<std::uint8_t>> dataFromBase64String(const std::string& text);
  // For a plain reference only the query is cut, so "docs/a.pdf?x=1" gives "docs/a.pdf" with its
  // folder still in place.
  static std::string getBasenameFromAttachmentPath(const std::string& path);
  static std::optional<std::string> getMimeTypeFromFileExtension(
      const std::optional<std::string>& extension);

  static Rect getPopupRectFromIPadPopupCoordinates(const std::vector<std::string>& comps);
  std::optional<std::string> getIPadPopupCoordinates() const { return std::nullopt; }

  // Open-in menu delegate.
  void documentInteractionControllerWillBeginSendingToApplication(const std::string& application);
  void documentInteractionControllerDidDismissOpenInMenu();

  // Copied out under the lock, so the caller's value holds even if another thread stores a file
  // meanwhile.
  std::optional<std::string> tempStoredFile() const;

 private:
  void shareInternal(const TVLInvokedUrlCommand& command, const json& options,
                     bool isBooleanResponse);
  std::optional<Rect> popoverSourceRect(const std::vector<std::string>& anchorParts) const;
  void shareViaInternal(const TVLInvokedUrlCommand& command, const std::string& type);
  void cycleTheGlobalMailComposer();
  bool passesVersionGate(bool channelInstalled) const;
  std::optional<std::string> writeTemporaryImage(const std::filesystem::path& path,
                                                 const Image& image) const;
  void presentOpenInMenu(const OpenInRequest& request, bool withDelegate);
  OpenInMenu::Delegate openInDelegate();
  // Callbacks of screens hold this weak pointer, so a screen left open does not keep the plugin
  // alive.
  std::weak_ptr<SocialSharing> weakSelf();

  void setCommand(const TVLInvokedUrlCommand& command);
  // Answers the command stored last, whichever action stored it.
  void answerCommand(const TVLPluginResult& result);
  std::optional<std::string> commandCallbackId() const;

  // Waits for the answer; a transport error or a status outside 200 to 299 gives nothing.
  std::optional<std::vector<std::uint8_t>> loadBytes(const std::string& url) const;
  std::optional<std::string> downloadFile(const std::string& url);
  std::optional<std::string> storeDataURI(const std::string& uri);
  static bool writeAtomically(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes);

  std::string _popupCoordinates;
  // Filled by shareViaEmail, which resets it first; the task that presents the mail works on a
  // copy.
  std::optional<MailDraft> globalMailComposer;
  std::optional<OpenInRequest> documentInteractionController;
  mutable std::mutex mutex_;  // guards the two atomic properties below
  // A plain path, not a file URL.
  std::optional<std::string> tempStoredFile_;
  std::optional<TVLInvokedUrlCommand> command_;
};

}  // namespace tvl
