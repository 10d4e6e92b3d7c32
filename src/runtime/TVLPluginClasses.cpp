#include "runtime/TVLPluginClasses.h"

#include <map>
#include <mutex>

#include "runtime/TVLPlugin.h"

namespace tvl {

namespace {

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, TVLPluginClasses::Constructor>& table() {
  static std::map<std::string, TVLPluginClasses::Constructor> constructors;
  return constructors;
}

}  // namespace

bool TVLPluginClasses::registerClass(const std::string& className, Constructor constructor) {
  std::lock_guard lock(tableMutex());
  table()[className] = std::move(constructor);
  return true;
}

std::shared_ptr<TVLPlugin> TVLPluginClasses::create(const std::string& className) {
  Constructor constructor;
  {
    std::lock_guard lock(tableMutex());
    auto it = table().find(className);
    if (it == table().end()) return nullptr;
    constructor = it->second;
  }
  auto plugin = constructor();
  if (plugin) plugin->setClassName(className);
  return plugin;
}

bool TVLPluginClasses::exists(const std::string& className) {
  std::lock_guard lock(tableMutex());
  return table().count(className) > 0;
}

}  // namespace tvl
