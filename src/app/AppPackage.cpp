/*
 * Turns an application folder into a .deb: the constructor derives the package's identity, texts
 * and service modules from Info.json and config.xml, then build stages a file tree in a temporary
 * folder and hands it to dpkg-deb. The module list picks the kind of package: with none it is for
 * all architectures under /usr/share, otherwise it is for one architecture under /usr/lib, with
 * its modules stripped and their libraries looked up. Order matters in stage, because the control
 * files hold checksums and a size taken from the finished tree. Failures come back as false or
 * nothing, with a message in error.
 */
#include "app/AppPackage.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <array>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/AppFolderCheck.h"
#include "app/AppIcon.h"
#include "app/DesktopEntry.h"
#include "FolderBundle.h"
#include "LinuxHandles.h"
#include "LinuxPlatform.h"
#include "platform/ConfinedPaths.h"
#include "platform/Text.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLModule.h"
#include "runtime/TVLServiceModules.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHostPackage = "tavolin (>= " TAVOLIN_VERSION ")";
// Debian's limits for the synopsis and for the lines of the long description.
constexpr std::size_t kSynopsisLength = 80;
// Counts the words and the blanks between them, but not the blank longDescription puts before each
// line, so a full line is 79 bytes long.
constexpr std::size_t kDescriptionWidth = 78;

// The text of config.xml's <description>, the application's own words for what it does.
class DescriptionReader : public TVLXMLParserDelegate {
 public:
  // The root element is depth 1 and its children depth 2, so a <description> nested any deeper is
  // not taken. Markup inside the description, at depth 3 or more, leaves inside_ set and its text
  // is kept.
  void didStartElement(const std::string& name, const TVLXMLAttributes&) override {
    ++depth_;
    if (name == "description" && depth_ == 2) inside_ = true;
  }
  // Closing an element nested in the description brings the depth from 3 to 2 and changes nothing;
  // closing the description itself brings it to 1 and ends the capture.
  void didEndElement(const std::string&) override {
    if (--depth_ < 2) inside_ = false;
  }
  // Appends, because a parser may deliver one run of text in several pieces.
  void foundCharacters(const std::string& characters) override {
    if (inside_) text += characters;
  }

  std::string text;

 private:
  int depth_ = 0;
  bool inside_ = false;
};

// A missing key and a value that is not a string both come back as empty text, so callers need one
// test for either.
std::string infoText(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Text for a control field: one line, no leading or trailing blanks.
std::string fieldText(std::string text) {
  // A line break left in a value would end its control field early. "\n My\tapp \n" becomes "My
  // app"; runs of blanks inside the text stay as they are.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Creates the parent folders first. Their error code is not looked at, since a folder that is
// missing makes the open fail, and the stream's state carries an open, write or flush failure to
// the one test at the end.
bool writeText(const fs::path& path, const std::string& content, std::string& error) {
  std::error_code code;
  fs::create_directories(path.parent_path(), code);
  std::ofstream file(path, std::ios::binary);
  file << content;
  if (file.flush()) return true;
  error = "cannot write " + path.string();
  return false;
}

// Compressed at the highest level with no time stamp, as Debian wants its changelogs.
bool writeGzip(const fs::path& path, const std::string& content, std::string& error) {
  auto compressor = GRef<GZlibCompressor>::adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9));
  auto memory = GRef<GOutputStream>::adopt(g_memory_output_stream_new_resizable());
  auto stream = GRef<GOutputStream>::adopt(
      g_converter_output_stream_new(memory.get(), G_CONVERTER(compressor.get())));
  // Closing the converter stream writes out what the compressor still holds and the gzip trailer,
  // so the memory stream is complete only after it.
  bool done = g_output_stream_write_all(stream.get(), content.data(), content.size(), nullptr, nullptr, nullptr) &&
              g_output_stream_close(stream.get(), nullptr, nullptr);
  if (!done) {
    error = "cannot compress " + path.string();
    return false;
  }
  auto* bytes = static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(memory.get())));
  gsize size = g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(memory.get()));
  // The buffer belongs to the memory stream; the string copies it by its size, as compressed data
  // may hold zero bytes.
  return writeText(path, std::string(bytes, size), error);
}

// The date of a Debian changelog entry, in English whatever the locale.
std::string changelogDate() {
  // Indexed by tm_wday, where 0 is Sunday, and the months by tm_mon, where 0 is January, so
  // neither order may change. strftime is left with digits only, which keeps locale names out.
  static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &utc);
  // tm_year counts from 1900, so 100 gives 2000. The fixed "+0000" is right because gmtime_r
  // filled the fields in UTC.
  return std::string(days[utc.tm_wday]) + ", " + std::to_string(utc.tm_mday) + " " + months[utc.tm_mon] +
         " " + std::to_string(utc.tm_year + 1900) + " " + clock + " +0000";
}

std::string year() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return std::to_string(utc.tm_year + 1900);
}

// Files as every user may read them, programs as they may run them, whatever the umask.
void normalisePermissions(const fs::path& root) {
  std::error_code error;
  const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read;
  const auto runnable = readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // The walk below does not visit the root itself, and g_mkdtemp makes the staging folder for its
  // owner alone, so the root is set apart.
  fs::permissions(root, runnable, error);
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    // The owner's execute bit decides for everyone: a 0700 file becomes 0755 and a 0600 file 0644.
    // Folders get the execute bits because they cannot be entered without them.
    bool program = entry.is_directory() || (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    fs::permissions(entry.path(), program ? runnable : readable, error);
  }
}

// Runs a tool of the system and waits for it: its standard output in `out` when asked for, its
// complaint in `error` when it fails.
bool runTool(std::vector<std::string> argv, const fs::path& folder, std::string* out, std::string& error) {
  // The pointers refer to the strings in argv, which is this function's own copy and must not
  // change until the spawn returns. argv needs at least the program's name, as the error text uses
  // argv[0].
  std::vector<char*> args;
  for (auto& argument : argv) args.push_back(argument.data());
  args.push_back(nullptr);
  gint status = 0;
  gchar* standardOutput = nullptr;
  gchar* standardError = nullptr;
  GError* raw = nullptr;
  auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | (out ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL));
  // Fails both when the tool cannot be started and when it exits with a non-zero status or by a
  // signal. An empty folder means the caller's working folder.
  bool done = g_spawn_sync(folder.empty() ? nullptr : folder.c_str(), args.data(), nullptr, flags, nullptr, nullptr,
                           out ? &standardOutput : nullptr, &standardError, &status, &raw) &&
              g_spawn_check_wait_status(status, nullptr);
  GErrorPtr failure(raw);
  GCharPtr output(standardOutput);
  GCharPtr message(standardError);
  if (done && out) *out = output ? output.get() : "";
  // A start that failed has GLib's message; a tool that ran and failed has its standard error,
  // folded into one line.
  if (!done) error = argv[0] + " failed: " + (failure ? failure->message : fieldText(message ? message.get() : ""));
  return done;
}

bool hidden(const fs::path& path) {
  std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

}  // namespace

// The id comes first because the package name is made from it: an id "org.example.My_App" gives
// "org.example.my-app". The folders and the icon keep the id as it is. config.xml is parsed twice,
// once for the description and once for the libraries, whose paths become modules_.
AppPackage::AppPackage(fs::path appFolder) : appFolder_(std::move(appFolder)) {
  info_ = FolderBundle(appFolder_).infoDictionary();
  applicationId_ = LinuxPlatform::applicationIdFor(info_, appFolder_);
  for (char c : applicationId_) package_ += c == '_' ? '-' : asciiLower(c);
  std::string version = infoText(info_, "CFBundleShortVersionString");
  version_ = AppFolderCheck::isDebianVersion(version) ? version : "0.0.0";
  name_ = fieldText(DesktopEntry("tavolin", appFolder_, info_).name());
  DescriptionReader reader;
  TVLXMLParser::parseFile(appFolder_ / "config.xml", reader);
  description_ = reader.text;
  TVLConfigParser config;
  TVLXMLParser::parseFile(appFolder_ / "config.xml", config);
  for (const auto& [feature, library] : config.libraries) modules_.emplace_back(library);
}

// Whether modules_ is empty also decides installedFolder and the extra steps in stage, so the
// three have to agree.
std::string AppPackage::architecture() const { return modules_.empty() ? "all" : TAVOLIN_DEB_ARCHITECTURE; }

// Debian keeps what only one architecture runs out of /usr/share.
fs::path AppPackage::installedFolder() const {
  return fs::path(modules_.empty() ? "/usr/share" : "/usr/lib") / applicationId_;
}

// Each module config.xml names is a file inside the folder: the host would refuse any other.
bool AppPackage::checkModules(std::string& error) const {
  ConfinedPaths folder({fs::absolute(appFolder_)});
  for (const auto& module : modules_) {
    // The name is checked before anything is opened, and both the root and the module path are
    // made absolute so that they are compared on the same terms. The first module that fails ends
    // the check.
    bool inside = TVLServiceModules::namesAFileInside(module) && folder.open(fs::absolute(appFolder_ / module));
    if (inside) continue;
    error = "config.xml names the service module " + module.string() + ", which is no file inside " +
            appFolder_.string() + " (build it first)";
    return false;
  }
  return true;
}

// The packages of the libraries the modules link, as Debian's own tool finds them.
std::optional<std::string> AppPackage::moduleDepends(const fs::path& root, std::string& error) const {
  GCharPtr scratch(g_dir_make_tmp("tavolin-shlibs-XXXXXX", nullptr));
  if (!scratch) {
    error = "cannot make a temporary folder";
    return std::nullopt;
  }
  fs::path folder(scratch.get());
  std::vector<std::string> argv = {"dpkg-shlibdeps", "-O"};
  for (const auto& module : modules_) argv.push_back("-e" + (root / installedFolder().relative_path() / module).string());
  std::string output;
  // dpkg-shlibdeps expects a debian/control in its working folder, so a minimal one is written to
  // a scratch folder and the tool runs there. With -O it prints the field to standard output
  // instead of a file.
  bool done = writeText(folder / "debian/control", "Source: app\n\nPackage: app\nArchitecture: any\n", error) &&
              runTool(argv, folder, &output, error);
  std::error_code code;
  // Runs before the result is tested, so the scratch folder goes on failure too.
  fs::remove_all(folder, code);
  if (!done) return std::nullopt;
  constexpr std::string_view kField = "shlibs:Depends=";
  auto at = output.find(kField);
  return at == std::string::npos ? std::string() : fieldText(output.substr(at + kField.size()));
}

// Two words at least, which a one-word name alone is not.
std::string AppPackage::synopsis() const {
  // The added words take 42 bytes, so a name of up to 38 bytes keeps them and one of 39 stands
  // alone.
  std::string synopsis = name_ + ", a web application that runs with Tavolin";
  return synopsis.size() <= kSynopsisLength ? synopsis : name_;
}

// config.xml's description, as the control file's lines, or a sentence of the host's.
std::string AppPackage::longDescription() const {
  std::istringstream words(description_.empty() ? "A web application that runs with Tavolin."
                                                : description_);
  // Reading word by word drops the line breaks and indentation of the XML. With 70 bytes on the
  // line, a word of 7 makes 78 and still fits, while one of 8 starts a new line; a word longer
  // than the limit gets a line to itself.
  std::string text, line, word;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > kDescriptionWidth) {
      text += " " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The last line is still pending when the words run out. The blank before each line marks it as
  // a continuation of the Description field.
  return text + " " + line + "\n";
}

// DEBEMAIL is required, and an empty value counts as unset. DEBFULLNAME is looked at only when
// DEBEMAIL holds no "<".
std::optional<std::string> AppPackage::maintainerFromEnvironment() {
  const char* email = std::getenv("DEBEMAIL");
  if (!email || !*email) return std::nullopt;
  std::string address = fieldText(email);
  // DEBEMAIL may hold the whole "Name <address>" already.
  if (address.find('<') != std::string::npos) return address;
  // Without DEBFULLNAME, Debian's tools name the account's owner: a maintainer needs a name.
  const char* name = std::getenv("DEBFULLNAME");
  std::string full = fieldText(name && *name ? name : g_get_real_name());
  return full.empty() ? "<" + address + ">" : full + " <" + address + ">";
}

std::optional<fs::path> AppPackage::build(const fs::path& outFolder, std::string& error) const {
  auto maintainer = maintainerFromEnvironment();
  if (!maintainer) {
    error = "set DEBEMAIL (and DEBFULLNAME) to the package's maintainer, as for Debian's own tools";
    return std::nullopt;
  }
  // Comes before any folder is made, so a module that has not been built leaves nothing behind.
  if (!checkModules(error)) return std::nullopt;
  std::error_code code;
  fs::create_directories(outFolder, code);
  // g_mkdtemp replaces the X's in this string, so the folder's real name is known only afterwards.
  // The leading dot makes copyEntry pass over the folder when outFolder lies inside a folder being
  // copied.
  std::string pattern = (outFolder / ".tavolin-package-XXXXXX").string();
  if (!g_mkdtemp(pattern.data())) {
    error = "cannot make a folder in " + outFolder.string();
    return std::nullopt;
  }
  fs::path root(pattern);
  fs::path deb = outFolder / (package_ + "_" + version_ + "_" + architecture() + ".deb");
  // dpkg-deb runs only on a complete tree, and --root-owner-group records root as the owner
  // without needing root's rights. The staging folder is removed whether or not this succeeds.
  bool built = stage(root, fs::absolute(outFolder).lexically_normal(), *maintainer, error) &&
               runTool({"dpkg-deb", "--root-owner-group", "--build", root.string(), deb.string()}, {}, nullptr, error);
  fs::remove_all(root, code);
  if (!built) return std::nullopt;
  return deb;
}

bool AppPackage::stage(const fs::path& root, const fs::path& outFolder, const std::string& maintainer,
                       std::string& error) const {
  fs::path installed = installedFolder();
  // The installed folder is absolute, and joining an absolute path to root would discard root;
  // relative_path drops the leading slash.
  if (!copyFolder(root / installed.relative_path(), outFolder, error)) return false;
  AppIcon icon(info_, appFolder_);
  if (!icon.writeInto(root / "usr/share/icons", applicationId_, error)) return false;
  // Given the folder the package installs to, not the source folder, and the icon name the icon
  // was just written under.
  DesktopEntry entry("tavolin", installed, info_, applicationId_);
  if (!writeText(root / "usr/share/applications" / entry.fileName(), entry.text(), error)) return false;
  if (!writeDocs(root, maintainer, error)) return false;
  normalisePermissions(root);
  std::string depends = kHostPackage;
  if (!modules_.empty()) {
    // As Debian's own packages ship shared objects: without their debugging sections.
    for (const auto& module : modules_) {
      fs::path staged = root / installed.relative_path() / module;
      if (!runTool({"strip", "--remove-section=.comment", "--remove-section=.note", "--strip-unneeded", staged.string()},
                   {}, nullptr, error))
        return false;
    }
    auto libraries = moduleDepends(root, error);
    if (!libraries) return false;
    depends += fmt::format(", tavolin-sdk-abi-{}", TAVOLIN_SDK_ABI) + (libraries->empty() ? "" : ", " + *libraries);
  }
  return writeControl(root, maintainer, depends, error);
}

// What the application runs: its configuration, its site, its resource bundles and its icon;
// not the sources, packages and tools of its build.
std::vector<fs::path> AppPackage::shippedEntries() const {
  // Paths are relative to the application folder, and listing one does not promise that it exists.
  // An icon or module inside www is listed twice, which is harmless because copies overwrite.
  std::vector<fs::path> entries = {"config.xml", "Info.json", "www"};
  std::error_code code;
  for (const auto& entry : fs::directory_iterator(appFolder_, code))
    if (entry.is_directory() && entry.path().extension() == ".bundle" && !hidden(entry.path()))
      entries.push_back(entry.path().filename());
  AppIcon icon(info_, appFolder_);
  if (icon.file()) entries.push_back(icon.file()->lexically_relative(appFolder_));
  entries.insert(entries.end(), modules_.begin(), modules_.end());
  return entries;
}

// The shipped entries less hidden ones (a repository, an editor's files) and the folder the
// packages are written to, when it is inside.
bool AppPackage::copyFolder(const fs::path& target, const fs::path& outFolder, std::string& error) const {
  std::error_code code;
  fs::create_directories(target, code);
  for (const auto& entry : shippedEntries()) {
    // An entry that does not exist is skipped without an error, so an application need not have
    // each one. The first real error ends the loop and becomes the message.
    if (fs::exists(appFolder_ / entry, code)) copyEntry(entry, target, outFolder, code);
    if (code) break;
  }
  if (!code) return true;
  error = "cannot copy " + appFolder_.string() + ": " + code.message();
  return false;
}

void AppPackage::copyEntry(const fs::path& entry, const fs::path& target, const fs::path& outFolder,
                           std::error_code& code) const {
  fs::path from = appFolder_ / entry;
  // An entry may lie several folders deep, as an icon at "art/icon.png" does, and copy_file does
  // not create "art".
  fs::create_directories((target / entry).parent_path(), code);
  if (!fs::is_directory(from, code)) {
    fs::copy_file(from, target / entry, fs::copy_options::overwrite_existing, code);
    return;
  }
  fs::create_directories(target / entry, code);
  auto it = fs::recursive_directory_iterator(from, code);
  for (; !code && it != fs::end(it); it.increment(code)) {
    if (hidden(it->path()) || it->path() == outFolder) {
      // Without this the walk would still go down into the skipped folder and copy its contents.
      it.disable_recursion_pending();
      continue;
    }
    fs::path to = target / it->path().lexically_relative(appFolder_);
    if (it->is_directory()) {
      fs::create_directories(to, code);
    } else {
      fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, code);
    }
    if (code) return;
  }
}

// The folder is named after the package, not the application id, as Debian looks for it there. The
// blank lines, the leading " -- " and the two blanks before the date are part of the changelog
// format.
bool AppPackage::writeDocs(const fs::path& root, const std::string& maintainer, std::string& error) const {
  fs::path docs = root / "usr/share/doc" / package_;
  std::string copyright = fieldText(infoText(info_, "NSHumanReadableCopyright"));
  if (copyright.empty()) copyright = "Copyright (C) " + year() + " the authors of " + name_ + ".";
  std::string changelog = package_ + " (" + version_ + ") unstable; urgency=medium\n\n" +
                          "  * Packaged with Tavolin.\n\n -- " + maintainer + "  " + changelogDate() + "\n";
  return writeText(docs / "copyright", name_ + "\n\n" + copyright + "\n", error) &&
         writeGzip(docs / "changelog.gz", changelog, error);
}

bool AppPackage::writeControl(const fs::path& root, const std::string& maintainer, const std::string& depends,
                              std::string& error) const {
  std::ostringstream sums;
  std::uintmax_t bytes = 0;
  std::error_code code;
  // The DEBIAN folder does not exist yet, so md5sums lists installed files only. Writing it before
  // this loop would add the control files to the sums and the size.
  for (const auto& entry : fs::recursive_directory_iterator(root, code)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    bytes += content.size();
    GCharPtr sum(g_compute_checksum_for_data(G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(content.data()),
                                             content.size()));
    // Two blanks separate the sum from the path, and the path has no leading slash, as md5sum's
    // own format and dpkg expect.
    sums << sum.get() << "  " << entry.path().lexically_relative(root).string() << "\n";
  }
  // Installed-Size is in KiB, rounded up: 1024 bytes give 1 and 1025 give 2. The description comes
  // last, with its continuation lines straight after the synopsis.
  std::string control = "Package: " + package_ + "\nVersion: " + version_ +
                        "\nArchitecture: " + architecture() + "\nMaintainer: " + maintainer +
                        "\nInstalled-Size: " + std::to_string((bytes + 1023) / 1024) +
                        "\nDepends: " + depends + "\nSection: misc\nPriority: optional\n" +
                        "Description: " + synopsis() + "\n" + longDescription();
  fs::path debian = root / "DEBIAN";
  bool written = writeText(debian / "md5sums", sums.str(), error) && writeText(debian / "control", control, error);
  // stage set the permissions before this folder existed, so it needs its own pass.
  normalisePermissions(debian);
  return written;
}

}  // namespace tvl
