#pragma once

#include <memory>
#include <string>

#include "platform/OpenedFile.h"

namespace tvl {

// A shared module loaded into the process. It stays loaded for the life of the process: the
// objects it made may outlive whoever asked for it.
class LoadedModule {
 public:
  virtual ~LoadedModule() = default;
  // The address of an exported symbol, or null.
  virtual void* symbol(const char* name) const = 0;
};

// Loads the shared modules of native services that an application ships.
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // Loads the file that was opened, not whatever its path names now, and keeps it open while
  // the module lives; nothing, with the system's reason in `error`, when it is no loadable
  // module.
  virtual std::shared_ptr<LoadedModule> load(OpenedFile file, std::string& error) = 0;
};

}  // namespace tvl
