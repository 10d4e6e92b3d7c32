#include "support/SimHost.h"

#include <fmt/format.h>

#include "support/PageValue.h"

namespace tvl::test {

namespace {

constexpr std::string_view kCallbackStart = "nativeCallback('";

// Reads "nativeCallback('id',status,message,keep, 0)".
std::optional<SimHost::Answer> parseAnswer(const std::string& script) {
  auto start = script.find(kCallbackStart);
  auto end = script.rfind(", 0)");
  if (start == std::string::npos || end == std::string::npos) return std::nullopt;
  start += kCallbackStart.size();
  auto idEnd = script.find("',", start);
  auto statusEnd = script.find(',', idEnd + 2);
  auto keepStart = script.rfind(',', end - 1);
  if (idEnd == std::string::npos || statusEnd == std::string::npos || keepStart <= statusEnd)
    return std::nullopt;
  SimHost::Answer answer;
  answer.callbackId = script.substr(start, idEnd - start);
  answer.status = std::stoi(script.substr(idEnd + 2, statusEnd - idEnd - 2));
  answer.message = pageValueOf(std::string_view(script).substr(statusEnd + 1, keepStart - statusEnd - 1));
  answer.keepCallback = script.substr(keepStart + 1, end - keepStart - 1) == "1";
  return answer;
}

}  // namespace

SimHost::SimHost(const std::map<std::string, std::string>& features,
                 const std::string& elements, const json& info) {
  std::string config = "<preference name='TavolinWebViewEngine' value='TestEngine'/>\n" + elements;
  for (const auto& [service, className] : features)
    config += fmt::format("<feature name='{}'><param name='ios-package' value='{}'/></feature>\n",
                          service, className);
  app.writeConfig(config);
  app.write("Info.json", info.dump());
  app.write("www/index.html", "<html></html>");
  sim = std::make_unique<SimPlatform>(app.root());
  controller = std::make_unique<TVLViewController>(sim->platform);
  controller->view();
  settle();
}

SimHost::~SimHost() {
  settle();
  controller.reset();
  settle();
}

void SimHost::call(const std::string& callbackId, const std::string& service,
                   const std::string& action, json arguments) {
  sim->webView()->postScriptMessage("tavolin",
                                    json::array({callbackId, service, action, arguments}));
  settle();
}

std::vector<SimHost::Answer> SimHost::answers() const {
  std::vector<Answer> found;
  for (const auto& evaluation : sim->webView()->evaluations)
    if (auto answer = parseAnswer(evaluation.script)) found.push_back(*answer);
  return found;
}

std::vector<SimHost::Answer> SimHost::answersFor(const std::string& callbackId) const {
  std::vector<Answer> found;
  for (auto& answer : answers())
    if (answer.callbackId == callbackId) found.push_back(answer);
  return found;
}

}  // namespace tvl::test
