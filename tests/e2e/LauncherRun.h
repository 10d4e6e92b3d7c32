#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LinuxHandles.h"
#include "support/TestApp.h"

namespace tvl::test {

// A user's private home: its own download folder (named by user-dirs.dirs) and a default
// browser that only records the URLs it is handed.
class PrivateHome {
 public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path downloads() const { return root_ / "Fetched"; }
  // The URLs the desktop's browser was handed, oldest first.
  std::vector<std::string> browsed() const;
  // The variables that put a process in this home.
  std::map<std::string, std::string> environment() const;

 private:
  std::filesystem::path root_;
};

// The real launcher running an application folder headless in a home of its own, on the
// test's display; what it prints is collected.
class LauncherRun {
 public:
  LauncherRun(const TestApp& app, const PrivateHome& home, std::vector<std::string> arguments = {});
  ~LauncherRun();
  LauncherRun(const LauncherRun&) = delete;
  LauncherRun& operator=(const LauncherRun&) = delete;

  // Waits for a printed line that contains `part`; on a time-out the output shows why.
  bool waitForLine(const std::string& part, double seconds = 15);
  // Runs for `seconds` whatever it prints.
  void spend(double seconds);
  std::vector<std::string> lines() const;
  std::size_t count(const std::string& part) const;
  bool running() const;
  // A real click of the mouse at (x, y) of the launcher's window, as a user's hand gives it.
  bool click(int x, int y);

 private:
  std::filesystem::path output_;
  GRef<GSubprocess> process_;
};

}  // namespace tvl::test
