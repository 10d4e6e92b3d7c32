/*
 * Runs the database plugin without a page or bridge: start() creates it directly and gives it a
 * recording delegate, and send() invokes its actions by name. Answers come back through
 * sendPluginResult(), possibly on a pool thread, and stay in the delegate's list. call() waits for
 * the background queue to be idle and then searches that list for its own callback id. start()
 * must have run before anything is sent.
 */
#include "DatabaseTestHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/TVLPluginClasses.h"
#include "XdgAppFolders.h"

namespace tvl::test {

namespace fs = std::filesystem;

void RecordingDelegate::sendPluginResult(TVLPluginResult result,
                                         const std::optional<std::string>& callbackId) {
  // Parsed from the text the page would receive, so streamed answers are checked as JSON.
  std::string text = result.argumentsAsJSON();
  // With exceptions turned off, a malformed text gives a discarded value. It is reported and still
  // recorded, so call() finds an answer under its id.
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) ADD_FAILURE() << "answer is not JSON: " << text;
  std::lock_guard lock(mutex_);
  answers_.push_back(Answer{callbackId.value_or(""), result.status(), std::move(message)});
}

std::vector<Answer> RecordingDelegate::answers() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so the caller can go through it while more answers arrive.
  return answers_;
}

DatabaseTestHost::DatabaseTestHost(bool startNow, const fs::path& dataRoot) {
  app_.writeConfig("");
  sim_ = std::make_unique<SimPlatform>(app_.root());
  // The folders are replaced before the controller is built from the platform and before start()
  // creates the plugin, so neither works with the default ones first.
  if (!dataRoot.empty())
    sim_->platform.appFolders = std::make_shared<XdgAppFolders>("org.tavolin.test", dataRoot);
  controller_ = std::make_unique<TVLViewController>(sim_->platform);
  delegate_ = std::make_shared<RecordingDelegate>(sim_->platform.backgroundQueue);
  if (startNow) start();
}

DatabaseTestHost::~DatabaseTestHost() {
  // Queued work may still use the plugin, so the queue is drained first. The plugin then goes
  // before the controller, which it knows only by a raw pointer.
  settle();
  plugin_.reset();
}

void DatabaseTestHost::start() {
  // This cast is unchecked: the name must go on producing a SQLitePlugin.
  plugin_ = std::static_pointer_cast<SQLitePlugin>(TVLPluginClasses::create("SQLitePlugin"));
  ASSERT_TRUE(plugin_);
  // The controller and delegate are set before pluginInitialize() so that they are in place while
  // it runs.
  plugin_->setViewController(controller_.get());
  plugin_->setCommandDelegate(delegate_);
  plugin_->pluginInitialize();
}

void DatabaseTestHost::send(const std::string& action, json options,
                            const std::string& callbackId) {
  TVLInvokedUrlCommand command(json::array({std::move(options)}), callbackId, "SQLitePlugin",
                               action);
  // Actions are looked up with a trailing colon, so "open" is sent as "open:".
  ASSERT_TRUE(plugin_->performAction(action + ":", command)) << action;
}

Answer DatabaseTestHost::call(const std::string& action, json options) {
  std::string id = "cb" + std::to_string(++nextCallback_);
  send(action, std::move(options), id);
  settle();
  std::vector<Answer> found;
  // Recorded answers are never removed, so the whole list is searched and the fresh id singles out
  // this call's answer.
  for (auto& answer : answers())
    if (answer.callbackId == id) found.push_back(answer);
  EXPECT_EQ(found.size(), 1u) << action;
  return found.empty() ? Answer{} : found.front();
}

Answer DatabaseTestHost::open(const std::string& name, std::optional<std::string> location) {
  json options = {{"name", name}};
  if (location) options["dblocation"] = *location;
  return call("open", options);
}

json DatabaseTestHost::batch(const std::string& dbname, const json& executes) {
  Answer answer = call("backgroundExecuteSqlBatch",
                       {{"dbargs", {{"dbname", dbname}}}, {"executes", executes}});
  EXPECT_EQ(answer.status, TVLResultStatus_OK);
  return answer.message;
}

json DatabaseTestHost::run(const std::string& dbname, const std::string& sql, json params) {
  json entries = batch(dbname, json::array({{{"sql", sql}, {"params", std::move(params)}}}));
  // Anything but exactly one entry gives a null value.
  return entries.size() == 1 ? entries[0] : json();
}

json DatabaseTestHost::rows(const std::string& dbname, const std::string& sql, json params) {
  json entry = run(dbname, sql, std::move(params));
  EXPECT_EQ(entry.value("type", ""), "success") << sql << ": " << entry.dump();
  // A result without a "rows" field counts as an empty list.
  return entry["result"].value("rows", json::array());
}

int openDescriptorsTo(const fs::path& path) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    fs::path target = fs::read_symlink(entry.path(), error);
    if (error) continue;
    std::string text = target.string();
    if (text == path.string() || text == path.string() + " (deleted)") ++count;
  }
  return count;
}

}  // namespace tvl::test
