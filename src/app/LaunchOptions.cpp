/*
 * Turns the launcher's argument list into one variant value: a filled-in command, a help request
 * or a usage error with its message. parseLauncherArguments settles empty input and help first,
 * then takes the command word and hands the same cursor to the parser of run, create or package,
 * which reads on from there. Those parsers loop until the cursor is done, return at the first
 * argument they cannot accept, and check for what is required only after the loop.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <charconv>

namespace tvl {

const char* const kLauncherUsage =
    "usage: tavolin run APP_DIR [--open URL]... [--headless] [--self-test] [--screenshot FILE.png]\n"
    "                           [--timeout SECONDS] [--automation] [--dev] [--dev-url URL]\n"
    "                           [--verbose] [URL]...\n"
    "       tavolin create DIR --id ID --name NAME\n"
    "       tavolin install APP_DIR      a desktop entry for the folder as it is\n"
    "       tavolin uninstall APP_DIR    removes that entry\n"
    "       tavolin package APP_DIR [--out DIR]\n"
    "                                    a Debian package of the application";

namespace {

// A cursor over the argument list that only moves forward. It keeps a reference, so the list must
// outlive it, and references from take() stay valid while the cursor advances.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& list) : list_(list) {}
  bool done() const { return next_ >= list_.size(); }
  // Callers check done() first; there is no bounds check here.
  const std::string& take() { return list_[next_++]; }
  // Takes the next argument whatever it looks like: in "--open --dev", "--dev" becomes the URL.
  std::optional<std::string> value() {
    if (done()) return std::nullopt;
    return take();
  }

 private:
  const std::vector<std::string>& list_;
  std::size_t next_ = 0;
};

std::optional<double> positiveNumber(const std::string& text) {
  double value = 0;
  auto end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "2.5" passes, while "10s" stops at the "s" and is refused.
  // Writing !(value > 0) also refuses NaN, which a test for value <= 0 would let through.
  if (error != std::errc() || at != end || !(value > 0)) return std::nullopt;
  return value;
}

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
        // A dev server's URL switches developer mode on by itself, without --dev.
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
      // An empty value is refused here, so a field still empty after the loop can only mean that
      // its option was absent.
      if (!value || value->empty()) return UsageError{argument + " needs a value"};
      (argument == "--id" ? create.identifier : create.name) = *value;
    } else if (argument.starts_with("--") || haveFolder) {
      // A second folder ends here too, unlike in run, where further plain arguments are URLs.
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
  // Without --out the output folder stays at the struct's default, the current directory.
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

// Looks at the whole list, so "create DIR --help" gives the help rather than an error about the
// missing options. A help flag standing where an option's value is expected counts as well.
bool asksForHelp(const std::vector<std::string>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

}  // namespace

LauncherCommand parseLauncherArguments(const std::vector<std::string>& list) {
  Arguments arguments(list);
  // Must come before list.front(), which is undefined on an empty list.
  if (arguments.done()) return UsageError{"no command given"};
  if (asksForHelp(list) || list.front() == "help") return HelpCommand{};
  const std::string& command = arguments.take();
  if (command == "run") return parseRun(arguments);
  if (command == "create") return parseCreate(arguments);
  if (command == "package") return parsePackage(arguments);
  if (command == "install" || command == "uninstall") {
    auto folder = arguments.value();
    // done() is read after the folder was taken, so "install A B" fails just as "install" alone
    // does.
    if (!folder || !arguments.done()) return UsageError{command + " needs exactly one application folder"};
    return InstallCommand{*folder, command == "uninstall"};
  }
  return UsageError{"unknown command: " + command};
}

}  // namespace tvl
