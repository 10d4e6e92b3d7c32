/*
 * Fills in a host's defaults and keeps its path rules in the order they were added, which decides
 * the event when several rules match one link.
 */
#include "plugins/links/TULHost.h"

#include "plugins/links/TULLowercase.h"

namespace tvl {

TULHost::TULHost(const std::optional<std::string>& name, std::optional<std::string> scheme,
                 std::optional<std::string> event)
    : scheme_(std::move(scheme).value_or(DefaultScheme)),
      event_(std::move(event).value_or(DefaultEvent)) {
  if (name) name_ = TULLowercase(*name);
}

void TULHost::addPath(TULPath path) {
  paths_.push_back(std::move(path));
}

void TULHost::addAllPaths(const std::vector<TULPath>& paths) {
  paths_.insert(paths_.end(), paths.begin(), paths.end());
}

}  // namespace tvl
