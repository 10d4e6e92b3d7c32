/*
 * Turns the launcher's argument list into one value of the LauncherCommand variant, without
 * touching the file system or starting anything. parseLauncherArguments picks the command from the
 * first word and passes the same Arguments cursor on to that command's parser, which reads from
 * the word after it. The parsers stop at the first mistake and return it as a UsageError, so a
 * caller gets either a complete command or a message, never a half-filled one. The texts for
 * --version and the usage message are kept here too.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <charconv>

namespace tvl {

// The two literals are joined at compile time, so TAVOLIN_VERSION has to be defined as a quoted
// string.
const char* const kLauncherVersion = "tavolin " TAVOLIN_VERSION;

// Nothing ties this text to the code: the options must be kept in step with the parsers below, and
// the exit codes and the 120 seconds with the constants in LinuxApplication.cpp. It ends without a
// newline.
const char* const kLauncherUsage =
    "usage: tavolin run APP_DIR [OPTION]... [URL]...\n"
    "       tavolin create DIR --id ID --name NAME\n"
    "       tavolin install APP_DIR | uninstall APP_DIR | package APP_DIR [--out DIR]\n"
    "       tavolin --version | --help\n"
    "\n"
    "run: shows the application folder in a window; URLs after the folder open in it.\n"
    "  --open URL           opens URL in the application, as the desktop does (repeatable)\n"
    "  --headless           starts a private X server (Xvfb) when there is no display\n"
    "  --self-test          ends with the page's verdict line \"SELF-TEST: PASS|FAIL\": exit 0\n"
    "                       when it passed, 1 when it failed, 2 when no verdict came in time\n"
    "  --screenshot FILE    writes the window as a PNG once the page has loaded, then ends\n"
    "  --timeout SECONDS    ends the run after SECONDS (self-test and screenshot: 120)\n"
    "  --automation         lets WebKitWebDriver drive the page (a session's own instance)\n"
    "  --dev                Web Inspector on F12, and a reload when a file under www/ changes\n"
    "  --dev-url URL        starts at a dev server's page instead of www/ (implies --dev)\n"
    "  --verbose            also the lines that report defaults, timings and inner workings\n"
    "  A run ends with 3 when the start page could not load and no ErrorUrl page took over,\n"
    "  with 65 when config.xml or Info.json is not well-formed or lacks the identifier, and\n"
    "  with 69 when HOME is no folder and the XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME\n"
    "  folders are not all set.\n"
    "\n"
    "create: writes a new application folder that runs as it is; ID is an application id\n"
    "        such as org.example.MyApp, NAME the title people see.\n"
    "install: a desktop entry (and icon) that runs the folder from where it is; uninstall\n"
    "         removes them.\n"
    "package: writes DIR/<id>_<version>_all.deb (DIR is . by default); the maintainer comes\n"
    "         from DEBEMAIL and DEBFULLNAME.";

namespace {

// A forward-only cursor over the arguments. Parsers take it by reference, so what one function
// consumes is gone for the next.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& list) : list_(list) {}
  bool done() const { return next_ >= list_.size(); }
  // Call only when done() is false, as there is no bounds check. The reference points into the
  // caller's list, so it stays valid when value() moves the cursor on.
  const std::string& take() { return list_[next_++]; }
  // Takes the next argument as an option's value whatever it looks like: in "--open --dev" the URL
  // is "--dev". Empty only at the end of the list.
  std::optional<std::string> value() {
    if (done()) return std::nullopt;
    return take();
  }

 private:
  // Not a copy: the list must outlive the cursor and stay unchanged meanwhile.
  const std::vector<std::string>& list_;
  std::size_t next_ = 0;
};

// The whole text must be the number: "2.5" gives 2.5, while "5s", "" and " 5" give nothing.
// from_chars ignores the locale, so the decimal sign is always a point.
std::optional<double> positiveNumber(const std::string& text) {
  double value = 0;
  auto end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // Written as !(value > 0) so that NaN, which compares false with everything, is refused along
  // with zero and negatives.
  if (error != std::errc() || at != end || !(value > 0)) return std::nullopt;
  return value;
}

// Options and the folder may come in any order; the first argument that is no option is the
// folder, later ones are URLs to open. A repeated --open adds a URL, while a repeated
// --screenshot, --timeout or --dev-url replaces the earlier value.
LauncherCommand parseRun(Arguments& arguments) {
  RunCommand run;
  bool haveFolder = false;
  while (!arguments.done()) {
    const std::string& argument = arguments.take();
    if (argument == "--open" || argument == "--screenshot" || argument == "--timeout" ||
        argument == "--dev-url") {
      auto value = arguments.value();
      if (!value) return UsageError{argument + " needs a value"};
      if (argument == "--open") run.openURLs.push_back(*value);
      if (argument == "--dev-url") {
        if (!value->starts_with("http://") && !value->starts_with("https://"))
          return UsageError{"--dev-url needs an http or https URL"};
        run.devURL = *value;
        run.dev = true;
      }
      if (argument == "--screenshot") run.screenshot = *value;
      if (argument == "--timeout") {
        run.timeoutSeconds = positiveNumber(*value);
        if (!run.timeoutSeconds) return UsageError{"--timeout needs a positive number of seconds"};
      }
    } else if (argument == "--headless") {
      run.headless = true;
    } else if (argument == "--self-test") {
      run.selfTest = true;
    } else if (argument == "--automation") {
      run.automation = true;
    } else if (argument == "--dev") {
      run.dev = true;
    } else if (argument == "--verbose") {
      run.verbose = true;
    } else if (argument.starts_with("--")) {
      return UsageError{"unknown argument: " + argument};
    } else if (haveFolder) {
      // A URL after the folder, as a desktop entry's Exec line passes it.
      run.openURLs.push_back(argument);
    } else {
      run.appFolder = argument;
      haveFolder = true;
    }
  }
  if (!haveFolder) return UsageError{"run needs an application folder"};
  return run;
}

LauncherCommand parseCreate(Arguments& arguments) {
  CreateCommand create;
  bool haveFolder = false;
  while (!arguments.done()) {
    const std::string& argument = arguments.take();
    if (argument == "--id" || argument == "--name") {
      auto value = arguments.value();
      // Refusing empty values here lets the check after the loop read an empty identifier or name
      // as "not given".
      if (!value || value->empty()) return UsageError{argument + " needs a value"};
      (argument == "--id" ? create.identifier : create.name) = *value;
    } else if (argument.starts_with("--") || haveFolder) {
      // Unlike run, a second plain argument is an error here.
      return UsageError{"unknown argument: " + argument};
    } else {
      create.folder = argument;
      haveFolder = true;
    }
  }
  if (!haveFolder || create.identifier.empty() || create.name.empty())
    return UsageError{"create needs DIR, --id and --name"};
  return create;
}

LauncherCommand parsePackage(Arguments& arguments) {
  PackageCommand package;
  bool haveFolder = false;
  while (!arguments.done()) {
    const std::string& argument = arguments.take();
    if (argument == "--out") {
      auto value = arguments.value();
      if (!value || value->empty()) return UsageError{"--out needs a folder"};
      package.outFolder = *value;
    } else if (argument.starts_with("--") || haveFolder) {
      return UsageError{"unknown argument: " + argument};
    } else {
      package.appFolder = argument;
      haveFolder = true;
    }
  }
  if (!haveFolder) return UsageError{"package needs an application folder"};
  return package;
}

// Looks at every position, even that of an option's value: "run app --open --help" asks for help.
bool asksForHelp(const std::vector<std::string>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

}  // namespace

LauncherCommand parseLauncherArguments(const std::vector<std::string>& list) {
  Arguments arguments(list);
  if (arguments.done()) return UsageError{"no command given"};
  // Comes before any parser, so help wins over mistakes elsewhere in the line, and over --version.
  if (asksForHelp(list) || list.front() == "help") return HelpCommand{};
  if (list.front() == "--version") return VersionCommand{};
  const std::string& command = arguments.take();
  if (command == "run") return parseRun(arguments);
  if (command == "create") return parseCreate(arguments);
  if (command == "package") return parsePackage(arguments);
  if (command == "install" || command == "uninstall") {
    auto folder = arguments.value();
    // With "install a b", value() takes "a" and "b" is left over, so done() is false and the
    // command is refused.
    if (!folder || !arguments.done()) return UsageError{command + " needs exactly one application folder"};
    return InstallCommand{*folder, command == "uninstall"};
  }
  return UsageError{"unknown command: " + command};
}

}  // namespace tvl
