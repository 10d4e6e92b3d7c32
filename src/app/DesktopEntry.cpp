/*
 * Composes the desktop entry of an application folder and installs it for the current user or
 * takes it away again. The constructor reduces Info.json to a name, an id and a list of schemes,
 * and `text` builds the entry from those fields without touching the disk. `install` writes that
 * text first and then registers the schemes, since GIO loads the entry from the written file.
 * `uninstall` goes the other way round: it resets the schemes while the file is still there for
 * GIO to find, then deletes it. Both rely on `fileName` giving the same result.
 */
#include "app/DesktopEntry.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <fstream>

#include "GRef.h"
#include "LinuxPlatform.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// A value of a desktop entry's string keys: no line breaks, backslashes doubled.
std::string escapeValue(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r' || c == '\t') escaped += ' ';
    else escaped += c;
  }
  return escaped;
}

// One argument of an Exec line, quoted only when it holds a character the format reserves:
// launchers that split the line themselves, like xdg-open's generic one, take quotes as part
// of the program's name.
std::string quoteArgument(const std::string& argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string text = quoted ? "\"" : "";
  for (char c : argument) {
    // Inside double quotes these four characters need a backslash. `escapeValue` then doubles
    // every backslash, so a single one in a path ends up as four in the file and "$" as two
    // backslashes and "$".
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) text += '\\';
    // A single percent sign starts a field code such as %u, so "/opt/100%" is written as
    // "/opt/100%%". This applies with or without quotes.
    if (c == '%') text += '%';
    text += c;
  }
  return escapeValue(quoted ? text + "\"" : text);
}

// Besides the form of a URL scheme, this keeps semicolons and line breaks out of the MimeType
// list, where `text` writes the schemes unescaped.
bool isSchemeName(const std::string& scheme) {
  if (scheme.empty() || !g_ascii_isalpha(scheme[0])) return false;
  for (char c : scheme) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

// The id is worked out from the member `appFolder_`, because the parameter of that name has been
// moved from. This needs `appFolder_` to stay declared before `applicationId_` in the class.
DesktopEntry::DesktopEntry(fs::path launcher, fs::path appFolder, const nlohmann::json& info,
                           std::string icon)
    : launcher_(std::move(launcher)),
      appFolder_(std::move(appFolder)),
      applicationId_(LinuxPlatform::applicationIdFor(info, appFolder_)),
      icon_(std::move(icon)),
      schemes_(urlSchemes(info)) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    if (name_.empty() && info.contains(key) && info[key].is_string()) name_ = info[key];
  }
  if (name_.empty()) name_ = appFolder_.filename().string();
}

std::vector<std::string> DesktopEntry::urlSchemes(const nlohmann::json& info) {
  std::vector<std::string> schemes;
  auto types = info.find("CFBundleURLTypes");
  if (types == info.end() || !types->is_array()) return schemes;
  // Malformed parts are passed over one by one without losing the rest: a list of "myapp" and "2x"
  // gives just "myapp", as a scheme must start with a letter.
  for (const auto& type : *types) {
    if (!type.is_object() || !type.contains("CFBundleURLSchemes")) continue;
    const auto& list = type["CFBundleURLSchemes"];
    if (!list.is_array()) continue;
    for (const auto& scheme : list) {
      if (scheme.is_string() && isSchemeName(scheme)) schemes.push_back(scheme);
    }
  }
  return schemes;
}

std::string DesktopEntry::fileName() const { return applicationId_ + ".desktop"; }

std::string DesktopEntry::text() const {
  std::string mimeTypes;
  for (const auto& scheme : schemes_) mimeTypes += "x-scheme-handler/" + scheme + ";";
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + escapeValue(name_) + "\n";
  // %u stays outside `quoteArgument`, which would double its percent sign. The desktop puts the
  // opened URL there, or nothing when there is none.
  entry += "Exec=" + quoteArgument(launcher_.string()) + " run " + quoteArgument(appFolder_.string()) +
           " %u\n";
  entry += "Path=" + escapeValue(appFolder_.string()) + "\n";
  if (!icon_.empty()) entry += "Icon=" + escapeValue(icon_) + "\n";
  entry += "Terminal=false\nStartupNotify=true\nCategories=Utility;\n";
  // The application id lets the desktop tie the window to this entry.
  entry += "StartupWMClass=" + escapeValue(applicationId_) + "\n";
  if (!mimeTypes.empty()) entry += "MimeType=" + mimeTypes + "\n";
  return entry;
}

fs::path DesktopEntry::applicationsFolder() { return fs::path(g_get_user_data_dir()) / "applications"; }

bool DesktopEntry::install(fs::path& written, std::string& error) const {
  fs::path folder = applicationsFolder();
  std::error_code code;
  fs::create_directories(folder, code);
  written = folder / fileName();
  std::ofstream file(written);
  file << text();
  if (!file.flush()) {
    error = "cannot write " + written.string();
    return false;
  }
  file.close();
  // Links of the application's schemes open it from now on.
  auto app = GRef<GDesktopAppInfo>::adopt(g_desktop_app_info_new_from_filename(written.c_str()));
  // The entry is already on disk, so one that GIO cannot load still counts as installed, only
  // without becoming the default for its schemes.
  if (!app) return true;
  for (const auto& scheme : schemes_) {
    std::string type = "x-scheme-handler/" + scheme;
    g_app_info_set_as_default_for_type(G_APP_INFO(app.get()), type.c_str(), nullptr);
  }
  return true;
}

bool DesktopEntry::uninstall(fs::path& removed, std::string& error) const {
  removed = applicationsFolder() / fileName();
  // The schemes stay with whatever else handles them; only this entry's claims go.
  for (const auto& scheme : schemes_) {
    std::string type = "x-scheme-handler/" + scheme;
    auto handler = GRef<GAppInfo>::adopt(g_app_info_get_default_for_type(type.c_str(), FALSE));
    // GIO's id for an entry in this folder is its file name. If another application has since
    // become the default for a scheme, the ids differ and its association is left alone.
    if (handler && fileName() == g_app_info_get_id(handler.get()))
      g_app_info_reset_type_associations(type.c_str());
  }
  std::error_code code;
  if (!fs::remove(removed, code)) {
    error = removed.string() + " is not installed";
    return false;
  }
  return true;
}

}  // namespace tvl
