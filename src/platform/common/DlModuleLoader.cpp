#include "DlModuleLoader.h"

#include <dlfcn.h>

namespace tvl {

namespace {

class DlModule : public LoadedModule {
 public:
  explicit DlModule(void* handle) : handle_(handle) {}
  // Never closed: objects and code of the module may still be in use when this goes.
  void* symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::shared_ptr<LoadedModule> DlModuleLoader::load(const OpenedFile& file, std::string& error) {
  // Through the descriptor, so that the file loaded is the one whose place was checked.
  std::string path = "/proc/self/fd/" + std::to_string(file.descriptor());
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot be loaded";
    // The dynamic linker names the descriptor's path, which tells the reader nothing.
    if (auto at = error.find(path + ": "); at != std::string::npos) error.erase(at, path.size() + 2);
    return nullptr;
  }
  return std::make_shared<DlModule>(handle);
}

}  // namespace tvl
