/*
 * Runs texts through a real JavaScript engine by writing a temporary script, starting node on it
 * and reading its output line by line. Both entry points turn each text into a guarded statement
 * after a shared prelude, which gathers the results in one array printed at the end.
 */
#include "support/PageJS.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime/TVLJSON.h"

namespace tvl::test {

namespace {

// String(-0) is "0", hence the Object.is test, which shows [1,-0] as [1,-0]. The stubbed `require`
// returns the same callback whatever module is asked for.
constexpr const char* kShow = R"(
const show = (v) => {
  if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
  if (Array.isArray(v)) return '[' + v.map(show).join(',') + ']';
  if (v !== null && typeof v === 'object')
    return '{' + Object.keys(v).map((k) => JSON.stringify(k) + ':' + show(v[k])).join(',') + '}';
  return JSON.stringify(v);
};
const lines = [];
const tavolin = { require: () => ({ nativeCallback: (id, status, message) => lines.push(show(message)) }) };
const attempt = (run) => { try { run(); } catch (e) { lines.push('throws'); } };
)";

std::optional<std::vector<std::string>> runNode(const std::string& body) {
  const std::string node = TAVOLIN_NODE;
  if (node.empty()) return std::nullopt;
  auto script = std::filesystem::temp_directory_path() /
                ("tavolin-page-js-" + std::to_string(getpid()) + ".js");
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed before
  // node opens it.
  std::ofstream(script) << kShow << body << "process.stdout.write(lines.join('\\n') + '\\n');\n";
  std::FILE* pipe = popen(("'" + node + "' '" + script.string() + "'").c_str(), "r");
  std::vector<std::string> lines;
  std::string line;
  for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    // JSON.stringify escapes line breaks inside strings, so a shown value never spans two lines.
    lines.push_back(std::move(line));
    line.clear();
  }
  if (pipe) pclose(pipe);
  std::filesystem::remove(script);
  return lines;
}

// The texts as JavaScript string literals: JSON's strings are (ASCII, so that no byte of the
// text reaches node's decoder).
std::string literal(const std::string& text) {
  return json(text).dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace

std::optional<std::vector<std::string>> parsedByPage(const std::vector<std::string>& texts) {
  std::string body;
  for (const auto& text : texts)
    body += "attempt(() => lines.push(show(JSON.parse(" + literal(text) + "))));\n";
  return runNode(body);
}

std::optional<std::vector<std::string>> answeredToPage(const std::vector<std::string>& scripts) {
  std::string body;
  // The script reaches eval as a string, so even a syntax error in it throws inside `attempt` and
  // the later scripts still run.
  for (const auto& script : scripts) body += "attempt(() => eval(" + literal(script) + "));\n";
  return runNode(body);
}

}  // namespace tvl::test
