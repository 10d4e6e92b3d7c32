#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace tvl {

// What the host's script in each frame tells of the user's actions, which WebKitGTK's navigation
// requests leave out: where the user acted last, and the links the main frame followed a moment
// ago. Main thread only.
class LinuxNavigationNotes {
 public:
  // The script's JSON text; anything else is ignored.
  void take(const std::string& note);

  // True once for a link to `url` that the main frame followed a moment ago.
  bool takeMainFrameLink(const std::string& url);
  // The main frame followed a link to `url` into a new window a moment ago.
  bool mainFrameAskedForWindow(const std::string& url) const;
  bool userActedInMainFrame() const { return actedInMainFrame_; }
  // The user acted last in a frame of another origin than the page's.
  bool userActedInForeignFrame() const { return actedInForeignFrame_; }

 private:
  struct Link {
    std::string url;
    gint64 time;
  };
  static bool isRecent(const Link& link);

  bool actedInMainFrame_ = false;
  bool actedInForeignFrame_ = false;
  std::vector<Link> links_;
  std::vector<Link> windows_;
};

}  // namespace tvl
