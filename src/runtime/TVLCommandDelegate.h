#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/TVLPluginResult.h"
#include "runtime/TVLSettings.h"

namespace tvl {

class TVLPlugin;

// What every plugin holds to talk back to the host.
class TVLCommandDelegate {
 public:
  using UrlTransformer = std::function<std::string(const std::string&)>;

  virtual ~TVLCommandDelegate() = default;

  // Absolute path of a file of the packaged site, given relative to it.
  virtual std::optional<std::string> pathForResource(const std::string& resourcePath) = 0;
  virtual std::shared_ptr<TVLPlugin> getCommandInstance(const std::string& pluginName) = 0;
  // Any thread. The result is taken over: its message, however large, is not copied.
  virtual void sendPluginResult(TVLPluginResult result,
                                const std::optional<std::string>& callbackId) = 0;
  virtual void evalJs(const std::string& js) = 0;
  virtual void evalJs(const std::string& js, bool scheduledOnRunLoop) = 0;
  // Any thread; runs the work on the shared background queue.
  virtual void runInBackground(std::function<void()> work) = 0;
  virtual const TVLSettings& settings() const = 0;
  virtual UrlTransformer urlTransformer() const = 0;
  virtual void setUrlTransformer(UrlTransformer transformer) = 0;
};

}  // namespace tvl
