#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tvl {

class TVLPlugin;

// Plugin classes by name, as the configuration document names them.
class TVLPluginClasses {
 public:
  using Constructor = std::function<std::shared_ptr<TVLPlugin>()>;

  // False when a class has that name already: the first one stays.
  static bool registerClass(const std::string& className, Constructor constructor);
  // A new instance, or nothing when no class has that name.
  static std::shared_ptr<TVLPlugin> create(const std::string& className);
  static bool exists(const std::string& className);
  // The name of the plugin's own class, without its namespaces.
  static std::string nameOf(const TVLPlugin& plugin);
};

}  // namespace tvl

// Makes the class creatable by its name; place it in the class's .cpp.
#define TVL_REGISTER_PLUGIN(Class)                                                   \
  namespace {                                                                        \
  const bool Class##Registered = ::tvl::TVLPluginClasses::registerClass(             \
      #Class, [] { return std::static_pointer_cast<::tvl::TVLPlugin>(std::make_shared<Class>()); }); \
  }
