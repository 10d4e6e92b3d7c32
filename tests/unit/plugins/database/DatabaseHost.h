#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugins/database/SQLitePlugin.h"
#include "support/SimHost.h"

namespace tvl::test {

using Answer = SimHost::Answer;

// The sim host with the database service, which the page calls through the bridge, and
// helpers that send an action and wait for its answer.
class DatabaseHost : public SimHost {
 public:
  // Without `startNow`, a test may prepare the folders before the service starts. With a data
  // root, the application folders live there and outlast the host.
  explicit DatabaseHost(bool startNow = true, const std::filesystem::path& dataRoot = {});

  // Starts the service, as the page's first command would.
  void startService() { service(); }
  SQLitePlugin& service();
  // Releases the controller and with it the service.
  void releaseService();
  std::filesystem::path documents() const;
  std::filesystem::path library() const;

  // Sends without waiting; the answer arrives under `callbackId`.
  void send(const std::string& action, json options, const std::string& callbackId);
  // Sends, waits, and expects exactly one answer.
  Answer call(const std::string& action, json options);

  Answer open(const std::string& name, std::optional<std::string> location = std::nullopt);
  // The batch answer's entries.
  json batch(const std::string& dbname, const json& executes);
  // The answer to a batch whose options are `optionsText`: a command with its arguments as read,
  // as the bridge makes it of a large text, or one with the value of that text.
  Answer batchOfText(const std::string& optionsText, bool asRead);
  // Every answer to that batch, in the order the page gets them.
  std::vector<Answer> answersToText(const std::string& optionsText, bool asRead);
  // One statement's batch entry.
  json run(const std::string& dbname, const std::string& sql, json params = json::array());
  // The rows of a statement that must succeed.
  json rows(const std::string& dbname, const std::string& sql, json params = json::array());

 private:
  int nextCallback_ = 0;
};

// Open file descriptors of this process that refer to `path`.
int openDescriptorsTo(const std::filesystem::path& path);

}  // namespace tvl::test
