#include "web/TVLPageModule.h"

#include <vector>

#include "platform/WebView.h"

namespace tvl {

// js/tavolin.js as it was at build time.
extern const std::string_view kTavolinJS;

namespace {
constexpr std::string_view kFileName = "tavolin.js";
}  // namespace

std::string_view TVLPageModule::source() { return kTavolinJS; }

bool TVLPageModule::isModulePath(const std::string& path) {
  // Pages in folders of the site reach it by a relative URL too.
  auto name = path.substr(path.rfind('/') + 1);
  return name == kFileName;
}

void TVLPageModule::answer(SchemeTask& task) {
  SchemeResponse response;
  response.url = task.request().url;
  response.statusCode = 200;
  response.headerFields = {{"Content-Type", "text/javascript; charset=utf-8"},
                           {"Cache-Control", "no-cache"}};
  task.didReceiveResponse(response);
  if (task.request().httpMethod != "HEAD")
    task.didReceiveData(std::vector<std::uint8_t>(source().begin(), source().end()));
  task.didFinish();
}

}  // namespace tvl
