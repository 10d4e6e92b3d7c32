#pragma once

#include "platform/ModuleLoader.h"

namespace tvl {

// Loads modules with the dynamic linker, every symbol resolved at once: a module that needs a
// symbol the host lacks is refused when it loads, not when a page first calls it.
class DlModuleLoader : public ModuleLoader {
 public:
  std::shared_ptr<LoadedModule> load(OpenedFile file, std::string& error) override;
};

}  // namespace tvl
