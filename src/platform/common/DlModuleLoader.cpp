#include "DlModuleLoader.h"

#include <dlfcn.h>

namespace tvl {

namespace {

// The dynamic linker knows a module by the name it was loaded under, and a descriptor's number
// is taken again once it is closed: the descriptor stays open, so that no later module has the
// name of this one.
class DlModule : public LoadedModule {
 public:
  DlModule(void* handle, OpenedFile file) : handle_(handle), file_(std::move(file)) {}
  // Never closed: objects and code of the module may still be in use when this goes.
  void* symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
  OpenedFile file_;
};

}  // namespace

std::shared_ptr<LoadedModule> DlModuleLoader::load(OpenedFile file, std::string& error) {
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
  return std::make_shared<DlModule>(handle, std::move(file));
}

}  // namespace tvl
