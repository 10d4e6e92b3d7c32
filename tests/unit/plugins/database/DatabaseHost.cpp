/*
 * Drives the database service as a page would: a command goes in, the host settles, and the
 * answers are picked out by callback id. The helpers for opening, batches, single statements and
 * rows build on one another down to that step. Wrong counts or statuses are recorded as test
 * failures without ending the test. A data root, if given, replaces the simulated application
 * folders while the platform is being configured.
 */
#include "DatabaseHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/AppFolders.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLJSONDocument.h"
#include "runtime/TVLJSONReader.h"
#include "XdgAppFolders.h"

namespace tvl::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kService = "SQLitePlugin";

SimHost::Options databaseOptions(const fs::path& dataRoot) {
  SimHost::Options options{.features = {{kService, kService}}, .finishScripts = true};
  // An empty root keeps the platform's own folders. The lambda copies the path because it runs
  // after this function has returned.
  if (!dataRoot.empty())
    options.configure = [dataRoot](SimPlatform& sim) {
      sim.platform.appFolders = std::make_shared<XdgAppFolders>("org.tavolin.test", dataRoot);
    };
  return options;
}

}  // namespace

DatabaseHost::DatabaseHost(bool startNow, const fs::path& dataRoot)
    : SimHost(databaseOptions(dataRoot)) {
  if (startNow) startService();
}

// The reference is good only while the controller keeps the service, so it must not be used after
// releaseService.
SQLitePlugin& DatabaseHost::service() {
  auto found = plugin<SQLitePlugin>(kService);
  if (!found) throw std::logic_error("the database service did not start");
  return *found;
}

void DatabaseHost::releaseService() {
  controller.reset();
  // Work already under way gets to finish before the test goes on.
  settle();
}

fs::path DatabaseHost::documents() const { return sim->platform.appFolders->documentsFolder(); }

fs::path DatabaseHost::library() const { return sim->platform.appFolders->libraryFolder(); }

void DatabaseHost::send(const std::string& action, json options, const std::string& callbackId) {
  EXPECT_TRUE(post(callbackId, kService, action, json::array({std::move(options)}))) << action;
}

Answer DatabaseHost::call(const std::string& action, json options) {
  std::string id = "cb" + std::to_string(++nextCallback_);
  send(action, std::move(options), id);
  settle();
  auto found = answersFor(id);
  EXPECT_EQ(found.size(), 1u) << action;
  // ASSERT macros cannot be used in a function that returns a value, so a missing answer becomes
  // an empty one.
  return found.empty() ? Answer{} : found.front();
}

Answer DatabaseHost::open(const std::string& name, std::optional<std::string> location) {
  json options = {{"name", name}};
  // An unset location is left out of the options altogether, not sent as null.
  if (location) options["dblocation"] = *location;
  return call("open", options);
}

json DatabaseHost::batch(const std::string& dbname, const json& executes) {
  Answer answer = call("backgroundExecuteSqlBatch",
                       {{"dbargs", {{"dbname", dbname}}}, {"executes", executes}});
  // This status is for the batch as a whole; how each statement fared is in the type of its entry.
  EXPECT_EQ(answer.status, TVLResultStatus_OK);
  return answer.message;
}

Answer DatabaseHost::batchOfText(const std::string& optionsText, bool asRead) {
  auto found = answersToText(optionsText, asRead);
  EXPECT_EQ(found.size(), 1u) << optionsText;
  return found.empty() ? Answer{} : found.front();
}

std::vector<Answer> DatabaseHost::answersToText(const std::string& optionsText, bool asRead) {
  std::string id = "cb" + std::to_string(++nextCallback_);
  // The options are pasted in as text, so their exact spelling reaches the reader. For {"a":1} and
  // cb3 this gives ["cb3","SQLitePlugin","backgroundExecuteSqlBatch",[{"a":1}]].
  std::string text = "[\"" + id + "\",\"" + kService + "\",\"backgroundExecuteSqlBatch\",[" +
                     optionsText + "]]";
  auto command = asRead ? TVLInvokedUrlCommand::commandFromDocument(
                              TVLJSONDocument::read(text, 0, kJSONNestingLimit))
                        : TVLInvokedUrlCommand::commandFromJson(*TVLJSONReader::read(text));
  // Makes sure the command took the form asked for, or a test of one form could pass on the other.
  EXPECT_TRUE(command && command->keepsArgumentsAsRead() == asRead) << optionsText;
  if (command) controller->commandQueue()->execute(*command);
  settle();
  return answersFor(id);
}

json DatabaseHost::run(const std::string& dbname, const std::string& sql, json params) {
  json entries = batch(dbname, json::array({{{"sql", sql}, {"params", std::move(params)}}}));
  // Any other number of entries yields null.
  return entries.size() == 1 ? entries[0] : json();
}

json DatabaseHost::rows(const std::string& dbname, const std::string& sql, json params) {
  json entry = run(dbname, sql, std::move(params));
  EXPECT_EQ(entry.value("type", ""), "success") << sql << ": " << entry.dump();
  return entry["result"].value("rows", json::array());
}

// Compares link targets as text, so the path must be absolute and free of symbolic links.
int openDescriptorsTo(const fs::path& path) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    fs::path target = fs::read_symlink(entry.path(), error);
    // A descriptor may be closed between listing and reading its link; it is skipped.
    if (error) continue;
    std::string text = target.string();
    // Linux adds " (deleted)" to the target of an unlinked file, which still counts as open.
    if (text == path.string() || text == path.string() + " (deleted)") ++count;
  }
  return count;
}

}  // namespace tvl::test
