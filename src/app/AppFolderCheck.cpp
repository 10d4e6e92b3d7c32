/*
 * Judges an application folder step by step and stops at the first problem, given as one line of
 * text. Both entry points begin with config.xml; after that, running accepts a folder without
 * Info.json, while packaging refuses it and goes on from the identifier to the version. Values
 * come from the bundle built in the constructor, and the text of Info.json is read again only to
 * find the line a message points to.
 */
#include "app/AppFolderCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/AppFolderTemplate.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdentifierKey = "CFBundleIdentifier";
constexpr const char* kVersionKey = "CFBundleShortVersionString";

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line of the first place the text names `key` as a key, or 0.
std::size_t lineOfKey(const std::string& text, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("\"" + key + "\"\\s*:"))) return 0;
  return 1 + std::size_t(std::count(text.begin(), text.begin() + match.position(0), '\n'));
}

}  // namespace

// folder_ is declared first, so it is already set when info_ and bundle_ are built from it; the
// parameter has been moved from by then.
AppFolderCheck::AppFolderCheck(fs::path folder)
    : folder_(std::move(folder)), info_(folder_ / "Info.json"), bundle_(folder_) {}

bool AppFolderCheck::lacksInfoDictionary() const {
  std::error_code error;
  return !fs::exists(info_, error);
}

std::optional<std::string> AppFolderCheck::problem() const {
  if (auto problem = configProblem()) return problem;
  if (lacksInfoDictionary()) return std::nullopt;
  return identifierProblem();
}

std::optional<std::string> AppFolderCheck::packagingProblem() const {
  if (auto problem = configProblem()) return problem;
  if (lacksInfoDictionary())
    return info_.string() + " is missing; a package is named after its " + kIdentifierKey;
  // Comes before the version because it also reports an Info.json that could not be read as a
  // dictionary.
  if (auto problem = identifierProblem()) return problem;
  return versionProblem();
}

bool AppFolderCheck::isDebianVersion(const std::string& version) {
  // Accepts 1.0~beta1-2, but not v1.0, which lacks the leading digit, nor 1.0-a-b, since only one
  // hyphen may appear.
  static const std::regex debian("[0-9][A-Za-z0-9.+~]*(-[A-Za-z0-9.+~]+)?");
  return std::regex_match(version, debian);
}

std::optional<std::string> AppFolderCheck::configProblem() const {
  TVLConfigParser parser;
  fs::path config = folder_ / "config.xml";
  TVLXMLParser::parseFile(config, parser);
  if (!parser.parseError) return std::nullopt;
  return fmt::format("{}:{}:{}: {}", config.string(), parser.parseError->line,
                     parser.parseError->column, parser.parseError->message);
}

std::optional<std::string> AppFolderCheck::identifierProblem() const {
  if (auto& problem = bundle_.infoDictionaryProblem()) return info_.string() + ":" + *problem;
  auto id = bundle_.objectForInfoDictionaryKey(kIdentifierKey);
  if (id.is_null())
    return fmt::format(
        "{}: {} is missing; the desktop and the app's stored data go by it "
        "(an application id such as org.example.MyApp)",
        info_.string(), kIdentifierKey);
  // A value that is no string is checked as its JSON text, so 42 is refused for having no dot.
  auto problem =
      AppFolderTemplate::identifierProblem(id.is_string() ? id.get<std::string>() : id.dump());
  if (!problem) return std::nullopt;
  return fmt::format("{}: {} {}", where(kIdentifierKey), kIdentifierKey, *problem);
}

std::optional<std::string> AppFolderCheck::versionProblem() const {
  auto version = bundle_.objectForInfoDictionaryKey(kVersionKey);
  // A missing version passes; one that is present must be a string.
  if (version.is_null() || (version.is_string() && isDebianVersion(version.get<std::string>())))
    return std::nullopt;
  return fmt::format(
      "{}: {} {} is not a version Debian can order: a digit first, then letters, "
      "digits and \".+~\", such as 1.0.0 or 1.0~beta1",
      where(kVersionKey), kVersionKey, version.dump());
}

// "FILE:LINE" of the key in Info.json.
std::string AppFolderCheck::where(const char* key) const {
  std::size_t line = lineOfKey(readText(info_), key);
  return line ? info_.string() + ":" + std::to_string(line) : info_.string();
}

}  // namespace tvl
