/*
 * Keeps short-lived notes of followed links, fed as JSON through `take`, and matches later
 * navigations against them by exact address. Asking about a main-frame link uses its note up,
 * while asking about a window leaves the note in place.
 */
#include "LinuxNavigationNotes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tvl {

namespace {

// A link's navigation comes within the same turn of the page; a link whose click the page
// cancelled must not vouch for a later navigation.
constexpr gint64 kLinkLifetime = 2 * G_USEC_PER_SEC;

}  // namespace

bool LinuxNavigationNotes::isRecent(const Link& link) {
  return g_get_monotonic_time() - link.time < kLinkLifetime;
}

void LinuxNavigationNotes::take(const std::string& text) {
  // With exceptions off, broken JSON parses to a discarded value, which is no object and so ends
  // here.
  auto note = nlohmann::json::parse(text, nullptr, false);
  if (!note.is_object()) return;
  auto kind = note.value("kind", std::string());
  if (kind == "activation") {
    actedInMainFrame_ = note.value("main", false);
    // Each activation overwrites both flags, so they describe the last action only and are never
    // both true.
    actedInForeignFrame_ = !actedInMainFrame_ && !note.value("ofPageOrigin", false);
    return;
  }
  auto url = note.value("url", std::string());
  if (url.empty() || (kind != "link" && kind != "window")) return;
  auto& list = kind == "link" ? links_ : windows_;
  // Old notes are dropped only when a new one arrives, so the lookups must test the age again.
  std::erase_if(list, [](const Link& link) { return !isRecent(link); });
  list.push_back({url, g_get_monotonic_time()});
}

bool LinuxNavigationNotes::takeMainFrameLink(const std::string& url) {
  auto it = std::find_if(links_.begin(), links_.end(),
                         [&](const Link& link) { return link.url == url && isRecent(link); });
  if (it == links_.end()) return false;
  links_.erase(it);
  return true;
}

bool LinuxNavigationNotes::mainFrameAskedForWindow(const std::string& url) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const Link& link) { return link.url == url && isRecent(link); });
}

}  // namespace tvl
