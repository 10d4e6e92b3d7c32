/*
 * Serves the files and the information dictionary of an application held in a folder. The
 * constructor reads Info.json once: an object is kept in info_, a missing file leaves it empty,
 * and text that cannot be used leaves a "LINE:COLUMN: what" note in problem_. Bad JSON is parsed a
 * second time, by a finder that records the place of the error. Lookups join name, type and
 * directory into a path below root_.
 */
#include "FolderBundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tvl {

namespace fs = std::filesystem;

namespace {

// Reads nothing but where and why a text stops being JSON.
class JSONErrorFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    position_ = position;
    // The text reads "[json.exception.parse_error.101] parse error at line 1, column 2: what".
    std::string text = error.what();
    auto at = text.find(": ", text.find("column"));
    message_ = at == std::string::npos ? text : text.substr(at + 2);
    // False stops the parser at the first error, so position_ and message_ describe that one.
    return false;
  }

  std::string describe(const std::string& document) const {
    // The position counts bytes from 1, up to and including the one that did not fit.
    std::size_t end = std::min(position_ > 0 ? position_ - 1 : 0, document.size());
    // The search starts one byte before the error, so an error on a line break still belongs to
    // the line it ends. For a brace, a line break, two spaces and an "x" at position 5, end is 4,
    // the break is at 1, lineStart is 2, and the result begins "2:3".
    std::size_t lineStart = document.rfind('\n', end == 0 ? 0 : end - 1);
    lineStart = lineStart == std::string::npos || end == 0 ? 0 : lineStart + 1;
    auto line = 1 + std::count(document.begin(), document.begin() + std::ptrdiff_t(lineStart), '\n');
    return std::to_string(line) + ":" + std::to_string(end - lineStart + 1) + ": " + message_;
  }

 private:
  std::size_t position_ = 0;
  std::string message_;
};

}  // namespace

FolderBundle::FolderBundle(fs::path root) : root_(std::move(root)) { readInfoDictionary(); }

void FolderBundle::readInfoDictionary() {
  std::ifstream in(root_ / "Info.json", std::ios::binary);
  if (!in) return;
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // With exceptions off, a syntax error gives a discarded value, which the checks below tell from
  // valid JSON of another kind, such as [1].
  auto info = nlohmann::json::parse(text, nullptr, false);
  if (info.is_object()) {
    info_ = std::move(info);
    return;
  }
  if (!info.is_discarded()) {
    problem_ = "1:1: the information dictionary must be a JSON object";
    return;
  }
  JSONErrorFinder finder;
  nlohmann::json::sax_parse(text, &finder);
  problem_ = finder.describe(text);
}

std::optional<fs::path> FolderBundle::pathForResource(const std::string& name,
                                                      const std::string& type,
                                                      const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  std::string file = type.empty() ? name : name + "." + type;
  // Joining an absolute path would replace everything to its left, so both parts lose their
  // leading slash first.
  fs::path relative = fs::path(directory).relative_path() / fs::path(file).relative_path();
  // Names may come from the page; ".." must not lead out of the application folder.
  relative = relative.lexically_normal();
  // Normalising leaves ".." only at the front, so one check is enough: "www/../../x" becomes
  // "../x" and is refused, "www/../x" becomes "x".
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  fs::path path = root_ / relative;
  // With an error code exists() does not throw; a path that cannot be examined counts as missing.
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  return path;
}

}  // namespace tvl
