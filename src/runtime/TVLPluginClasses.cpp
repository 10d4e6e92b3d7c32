/*
 * Keeps one process-wide table from class names to constructors, filled by registration and read
 * when a plugin is created by name. One mutex guards every access to it.
 */
#include "runtime/TVLPluginClasses.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeinfo>

#include "runtime/TVLPlugin.h"

namespace tvl {

namespace {

// Built on first use, because registrations run from static initialisers of other source files,
// whose order is not fixed.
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
  return table().try_emplace(className, std::move(constructor)).second;
}

std::shared_ptr<TVLPlugin> TVLPluginClasses::create(const std::string& className) {
  // Copied out so that it runs unlocked: a plugin whose constructor used this table would
  // otherwise deadlock.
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

// Uses the object's dynamic type: "tvl::Notes" gives "Notes". The demangled buffer is malloc'ed,
// hence the free.
std::string TVLPluginClasses::nameOf(const TVLPlugin& plugin) {
  const char* mangled = typeid(plugin).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  auto scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace tvl
