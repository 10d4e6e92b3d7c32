/*
 * Turns a library path and class name from the configuration into a registered plugin class, or
 * into a line saying why not. `load` checks the path, opens the file confined to the application
 * folder, and on the first request for that file loads it, compares its SDK version and runs its
 * entry. The result is kept per file, so later requests are answered from it.
 */
#include "runtime/TVLServiceModules.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "platform/Bundle.h"
#include "platform/ConfinedPaths.h"
#include "platform/ModuleLoader.h"
#include "runtime/TVLModule.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// What became of one module. The registered constructors are code inside the module, so `module`
// is held here with them.
struct Outcome {
  std::shared_ptr<LoadedModule> module;
  std::optional<std::string> failure;
  std::set<std::string> classes;
  std::set<std::string> clashes;
};

// By the module's real path: a module is loaded and its classes offered once per process,
// however many controllers name it.
std::map<fs::path, Outcome>& outcomes() {
  // No lock guards this map, so calls to `load` must not overlap.
  static std::map<fs::path, Outcome> loaded;
  return loaded;
}

void offer(const TVLModuleServices& services, Outcome& outcome) {
  for (const auto& [name, constructor] : services.classes()) {
    if (TVLPluginClasses::registerClass(name, constructor)) {
      outcome.classes.insert(name);
    } else {
      outcome.clashes.insert(name);
    }
  }
}

// Why the module gives no classes, or nothing when it offered them.
std::optional<std::string> registerModule(ModuleLoader& loader, OpenedFile file, Outcome& outcome) {
  std::string error;
  outcome.module = loader.load(std::move(file), error);
  const auto& module = outcome.module;
  if (!module) return "cannot be loaded: " + error;
  const auto* abi = static_cast<const int*>(module->symbol("tavolin_sdk_abi"));
  if (!abi) return std::string("is no service module: it exports no tavolin_sdk_abi");
  // Checked before the entry runs, since the entry receives a C++ object whose layout both sides
  // must agree on: a module exporting 2 is refused by a host at 1.
  if (*abi != TAVOLIN_SDK_ABI)
    return fmt::format("was built for SDK ABI {}, and this host has SDK ABI {}: rebuild it against this host's SDK",
                       *abi, TAVOLIN_SDK_ABI);
  auto entry = reinterpret_cast<void (*)(TVLModuleServices&)>(module->symbol("tavolin_register_services"));
  if (!entry) return std::string("is no service module: it exports no tavolin_register_services");
  // Classes are gathered here first and offered only once the entry returns, so an entry that
  // throws halfway registers none.
  TVLModuleServices services;
  try {
    entry(services);
  } catch (const std::exception& e) {
    return fmt::format("failed to offer its classes: {}", e.what());
  } catch (...) {
    return std::string("failed to offer its classes");
  }
  offer(services, outcome);
  return std::nullopt;
}

}  // namespace

// Judges the path's text by whole parts: "lib/../x.so" is refused, while "a..b/x.so" passes.
bool TVLServiceModules::namesAFileInside(const fs::path& library) {
  return !library.empty() && library.is_relative() &&
         std::none_of(library.begin(), library.end(), [](const fs::path& part) { return part == ".."; });
}

std::optional<std::string> TVLServiceModules::load(const std::string& library,
                                                   const std::string& className) const {
  auto failure = [&](const std::string& reason) { return fmt::format("service module {} {}", library, reason); };
  fs::path relative(library);
  if (!namesAFileInside(relative)) return failure("is refused: name it by a path inside the application folder");
  if (!platform_.bundle || !platform_.moduleLoader) return failure("cannot be loaded: this host loads no modules");
  fs::path root = fs::absolute(platform_.bundle->bundlePath());
  fs::path path = root / relative;
  // This first open only tells a missing file from one whose links lead outside; the file that
  // gets loaded is the one opened below.
  if (!OpenedFile::open(path)) return failure("does not exist or is no readable file");
  auto file = ConfinedPaths({root}).open(path);
  if (!file) return failure("is refused: its links lead outside the application folder");
  // Two paths that link to one file share an outcome. A failure is remembered as well, so a module
  // that failed is not tried again in this process.
  auto [entry, first] = outcomes().try_emplace(file->realPath());
  Outcome& outcome = entry->second;
  if (first) outcome.failure = registerModule(*platform_.moduleLoader, std::move(*file), outcome);
  if (outcome.failure) return failure(*outcome.failure);
  // A clash concerns its own class alone: if a module offers A and B and the host already has B,
  // asking for A succeeds and asking for B fails.
  if (outcome.clashes.count(className))
    return failure(fmt::format("offers the class {}, which the host has already; the host's is kept", className));
  if (!outcome.classes.count(className)) return failure(fmt::format("offers no class {}", className));
  return std::nullopt;
}

}  // namespace tvl
