#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppFolders.h"
#include "plugins/database/SQLitePlugin.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/TestApp.h"

namespace tvl::test {

// One answer as the page would receive it.
struct Answer {
  std::string callbackId;
  unsigned status = 0;
  json message;
};

// Records every answer; background work goes to the sim platform's pool.
class RecordingDelegate : public TVLCommandDelegate {
 public:
  explicit RecordingDelegate(std::shared_ptr<BackgroundQueue> queue) : queue_(std::move(queue)) {}

  std::optional<std::string> pathForResource(const std::string&) override { return std::nullopt; }
  std::shared_ptr<TVLPlugin> getCommandInstance(const std::string&) override { return nullptr; }
  void sendPluginResult(TVLPluginResult result,
                        const std::optional<std::string>& callbackId) override;
  void evalJs(const std::string&) override {}
  void evalJs(const std::string&, bool) override {}
  void runInBackground(std::function<void()> work) override { queue_->submit(std::move(work)); }
  const TVLSettings& settings() const override { return settings_; }
  UrlTransformer urlTransformer() const override { return {}; }
  void setUrlTransformer(UrlTransformer) override {}

  std::vector<Answer> answers() const;

 private:
  std::shared_ptr<BackgroundQueue> queue_;
  TVLSettings settings_;
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
};

// The database service in a simulated host, with helpers that send an action and wait for
// its answer.
class DatabaseTestHost {
 public:
  // Without `start`, a test may prepare the folders before the service initialises. With a
  // data root, the application folders live there and outlast the host.
  explicit DatabaseTestHost(bool start = true, const std::filesystem::path& dataRoot = {});
  ~DatabaseTestHost();

  void start();
  TestApp& app() { return app_; }
  SimPlatform& sim() { return *sim_; }
  SQLitePlugin& plugin() { return *plugin_; }
  void stopPlugin() { plugin_.reset(); }
  std::filesystem::path documents() { return sim_->platform.appFolders->documentsFolder(); }
  std::filesystem::path library() { return sim_->platform.appFolders->libraryFolder(); }

  // Sends without waiting; the answer arrives under `callbackId`.
  void send(const std::string& action, json options, const std::string& callbackId);
  void settle() { sim_->backgroundQueue->waitUntilIdle(); }
  std::vector<Answer> answers() const { return delegate_->answers(); }
  // Sends, waits, and expects exactly one answer.
  Answer call(const std::string& action, json options);

  Answer open(const std::string& name, std::optional<std::string> location = std::nullopt);
  // The batch answer's entries.
  json batch(const std::string& dbname, const json& executes);
  // One statement's batch entry.
  json run(const std::string& dbname, const std::string& sql, json params = json::array());
  // The rows of a statement that must succeed.
  json rows(const std::string& dbname, const std::string& sql, json params = json::array());

 private:
  TestApp app_;
  std::unique_ptr<SimPlatform> sim_;
  std::unique_ptr<TVLViewController> controller_;
  std::shared_ptr<RecordingDelegate> delegate_;
  std::shared_ptr<SQLitePlugin> plugin_;
  int nextCallback_ = 0;
};

// Open file descriptors of this process that refer to `path`.
int openDescriptorsTo(const std::filesystem::path& path);

}  // namespace tvl::test
