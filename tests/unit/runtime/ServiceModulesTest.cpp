// Services whose classes come from modules of the application folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "Recorder.h"
#include "platform/ModuleLoader.h"
#include "runtime/TVLModule.h"

namespace tvl::test {
namespace {

// The class that the fake modules offer. It is not registered in this file as a built-in, so a
// host learns of it through a module's entry. Its fixed text tells it apart from Recorder, which
// answers with its argument.
class ModuleEcho : public TVLPlugin {
 public:
  ModuleEcho() { defineActions<ModuleEcho>({{"answer:", &ModuleEcho::answer}}); }
  void answer(const TVLInvokedUrlCommand& command) {
    sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "from the module"),
                     command.callbackId());
  }
};

// Set when futureEntry runs, so a test can tell whether a module built for another ABI had its
// entry called.
bool futureEntryCalled = false;
void offerEcho(TVLModuleServices& services) { services.add<ModuleEcho>("ModuleEcho"); }
// Offers a class under a name that the built-in Recorder already holds, to provoke the clash.
void offerRecorder(TVLModuleServices& services) { services.add<ModuleEcho>("Recorder"); }
void futureEntry(TVLModuleServices&) { futureEntryCalled = true; }

// A module is a text file here: "echo", "clash" and "future" export an ABI version and an
// entry, "plain" nothing; anything else cannot be loaded.
class FakeModule : public LoadedModule {
 public:
  FakeModule(int abi, void (*entry)(TVLModuleServices&)) : abi_(abi), entry_(entry) {}
  void* symbol(const char* name) const override {
    // No entry stands for a library that exports nothing, so even the ABI lookup finds null.
    if (!entry_) return nullptr;
    // Gives the address of the member, as a symbol lookup gives that of a variable, so it is valid
    // only as long as this module object lives.
    if (std::string(name) == "tavolin_sdk_abi") return const_cast<int*>(&abi_);
    return std::string(name) == "tavolin_register_services" ? reinterpret_cast<void*>(entry_) : nullptr;
  }

 private:
  int abi_;
  void (*entry_)(TVLModuleServices&);
};

class FakeLoader : public ModuleLoader {
 public:
  std::shared_ptr<LoadedModule> load(OpenedFile file, std::string& error) override {
    // The content decides what is loaded, not the file name; 16 bytes are enough for every kind
    // used here.
    auto bytes = file.read(0, 16);
    std::string kind(bytes.begin(), bytes.end());
    if (kind == "echo") return std::make_shared<FakeModule>(TAVOLIN_SDK_ABI, offerEcho);
    if (kind == "clash") return std::make_shared<FakeModule>(TAVOLIN_SDK_ABI, offerRecorder);
    if (kind == "future") return std::make_shared<FakeModule>(2, futureEntry);
    if (kind == "plain") return std::make_shared<FakeModule>(0, nullptr);
    // This text becomes the last part of the reason expected for the Garbage service.
    error = "invalid ELF header";
    return nullptr;
  }
};

// Nothing is escaped, so the values must not contain quotes or markup characters.
std::string feature(const std::string& service, const std::string& className, const std::string& library) {
  return "<feature name='" + service + "'><param name='ios-package' value='" + className +
         "'/><param name='linux-library' value='" + library + "'/></feature>";
}

TEST(ServiceModules, RegistersAModulesClassesAndAnswersEveryCallToOneThatGivesNoneWithTheReason) {
  // A second folder outside the application. Its echo.so would load, so the refusals of Absolute
  // and Linked are due to where the file lies, not to what it holds.
  TestApp elsewhere;
  elsewhere.write("echo.so", "echo");
  RecorderHost host({.config = feature("Echo", "ModuleEcho", "plugins/echo.so") +
                               feature("Clash", "Recorder", "plugins/clash.so") +
                               feature("Future", "Future", "plugins/future.so") +
                               feature("Plain", "Plain", "plugins/plain.so") +
                               feature("Garbage", "Garbage", "plugins/garbage.so") +
                               feature("Missing", "Missing", "plugins/missing.so") +
                               feature("Absolute", "ModuleEcho", (elsewhere.root() / "echo.so").string()) +
                               feature("Up", "ModuleEcho", "plugins/../../echo.so") +
                               feature("Linked", "ModuleEcho", "plugins/linked.so"),
                     .prepare =
                         [&](TestApp& app) {
                           // Each word serves as both file name and content. No missing.so is
                           // written, which is what the Missing service needs.
                           for (const char* kind : {"echo", "clash", "future", "plain", "garbage"})
                             app.write(std::string("plugins/") + kind + ".so", kind);
                           // The link itself lies inside the application folder and only its
                           // target lies outside, so checking the written path alone would let it
                           // through.
                           std::filesystem::create_symlink(elsewhere.root() / "echo.so",
                                                           app.root() / "plugins/linked.so");
                         },
                     .configure = [](SimPlatform& sim) { sim.platform.moduleLoader = std::make_shared<FakeLoader>(); }});

  host.call("echo", "Echo", "answer");
  ASSERT_EQ(host.answersFor("echo").size(), 1u);
  EXPECT_EQ(host.answersFor("echo")[0].message, "from the module");
  EXPECT_FALSE(futureEntryCalled);
  // The built-in class of the name stays.
  EXPECT_TRUE(std::dynamic_pointer_cast<Recorder>(host.controller->getCommandInstance("Recorder")));

  // Each entry is a part of the answer, not all of it, and the same part is looked for in the log.
  const std::pair<const char*, std::string> refused[] = {
      {"Clash", "plugins/clash.so offers the class Recorder, which the host has already"},
      {"Future", "plugins/future.so was built for SDK ABI 2, and this host has SDK ABI 1"},
      {"Plain", "plugins/plain.so is no service module: it exports no tavolin_sdk_abi"},
      {"Garbage", "plugins/garbage.so cannot be loaded: invalid ELF header"},
      {"Missing", "plugins/missing.so does not exist"},
      {"Absolute", (elsewhere.root() / "echo.so").string() + " is refused: name it by a path inside the"},
      {"Up", "plugins/../../echo.so is refused: name it by a path inside the application folder"},
      {"Linked", "plugins/linked.so is refused: its links lead outside the application folder"},
  };
  for (const auto& [service, expected] : refused) {
    // The lambda below captures this plain reference; capturing a structured binding itself is
    // standard only from C++20.
    const std::string& reason = expected;
    // The service name doubles as the callback id, which keeps the answers of the different
    // services apart.
    host.call(service, service, "answer");
    auto answers = host.answersFor(service);
    ASSERT_EQ(answers.size(), 1u) << service;
    EXPECT_EQ(answers[0].status, TVLResultStatus_Error) << service;
    EXPECT_NE(answers[0].message.get<std::string>().find(reason), std::string::npos) << answers[0].message;
    auto lines = host.log->lines();
    // Exactly one log line may carry the reason: none would hide the failure, and a second would
    // mean it is reported again when the service is called.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(reason) != std::string::npos; }),
              1)
        << service;
  }
}

}  // namespace
}  // namespace tvl::test
