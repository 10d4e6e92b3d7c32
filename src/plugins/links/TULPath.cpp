#include "plugins/links/TULPath.h"

#include "plugins/links/TULLowercase.h"

namespace tvl {

namespace {

std::string starsAsAnyRun(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (c == '*') {
      pattern += ".*";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace

TULPath::TULPath(const std::string& urlPath, std::string event)
    : url_(TULLowercase(starsAsAnyRun(urlPath))), event_(std::move(event)) {}

}  // namespace tvl
