#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tvl {

// Writes a new application folder that runs as it is: config.xml with every service of the
// host, Info.json, a www site with the bridge module, and the dialogs service's beep sound.
// Refuses a folder that holds files, and an identifier that is not a valid application id.
class AppFolderTemplate {
 public:
  AppFolderTemplate(std::string identifier, std::string name);

  // False, with `error` set, when nothing or not everything could be written.
  bool write(const std::filesystem::path& folder, std::string& error) const;

  std::string configXML() const;
  std::string infoJSON() const;
  std::string indexHTML() const;
  // A short tone as a WAV file, made here rather than copied from a recording.
  static std::string beepWAV();
  // What the desktop accepts as an application id: dot-separated names such as org.example.App.
  static bool isValidIdentifier(const std::string& identifier);
  // Why `identifier` is no application id, as one line; nothing when it is one.
  static std::optional<std::string> identifierProblem(const std::string& identifier);
  // The URL scheme the new application declares: the identifier's last part, lower-cased.
  std::string urlScheme() const;

 private:
  std::string identifier_;
  std::string name_;
};

}  // namespace tvl
