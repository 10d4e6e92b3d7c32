/*
 * Builds the one simulated host that the fuzz targets share and returns it to a quiet state
 * between inputs. A target fetches the host, feeds it an input and then calls endInput, which runs
 * the pending work, answers what was shown and empties the records. Skipping that last call would
 * let one input's leftovers affect the next, and a crash would no longer reproduce from its input
 * alone.
 */
#include "FuzzHost.h"

#include "runtime/TVLLog.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl::fuzz {

namespace {

// Answers with what it was given, in each message form the bridge knows.
class FuzzEcho : public TVLPlugin {
 public:
  FuzzEcho() { defineActions<FuzzEcho>({{"echo:", &FuzzEcho::echo}}); }

  void echo(const TVLInvokedUrlCommand& command) {
    auto first = command.argumentAtIndex(0).value();
    auto text = command.argumentAtIndex(1, "", TVLArgumentKind::String).string();
    auto result = first.is_binary()
                      ? TVLPluginResult::resultWithStatusMessageAsArrayBuffer(
                            TVLResultStatus_OK, first.get_binary())
                      : TVLPluginResult::resultWithStatusMessageAsMultipart(
                            TVLResultStatus_OK, command.arguments());
    // Lets an input choose whether its callback stays open: "keep" as second argument does,
    // anything else ends it.
    result.setKeepCallbackAsBool(text == "keep");
    commandDelegate()->sendPluginResult(result, command.callbackId());
  }
};

test::SimHost::Options fuzzOptions() {
  return {.features = {{"Echo", "FuzzEcho"},
                       {"Device", "TVLDevice"},
                       {"NetworkStatus", "TVLConnection"},
                       {"Notification", "TVLNotification"},
                       {"Toast", "Toast"},
                       {"SocialSharing", "SocialSharing"},
                       {"UniversalLinks", "TULPlugin"},
                       {"StatusBar", "TVLStatusBar"},
                       {"LaunchReview", "LaunchReview"},
                       {"Geolocation", "TVLLocation"},
                       {"SQLitePlugin", "SQLitePlugin"}},
          .config = "<preference name='Scheme' value='app'/>\n",
          .testEngine = false,
          .prepare =
              [](test::TestApp& app) {
                app.write("www/css/site.css", "body{}");
                app.write("secret.txt", kOutsideSecret);
              },
          .configure = [](SimPlatform& sim) { sim.platform.httpClient = nullptr; }};
}

}  // namespace

TVL_REGISTER_PLUGIN(FuzzEcho)

test::SimHost& sharedHost() {
  // The log is silenced before the host is made, so its start is quiet too. endInput gets the new
  // host directly, as calling sharedHost() here would re-enter this initialisation.
  static test::SimHost& host = []() -> test::SimHost& {
    TVLSetLogSink([](const std::string&) {});
    static test::SimHost made(fuzzOptions());
    endInput(made);
    return made;
  }();
  return host;
}

void endInput(test::SimHost& host) {
  auto& sim = *host.sim;
  sim.settle();
  // The size is read again each round, so an alert raised by answering another is pressed as well.
  for (std::size_t i = 0; i < sim.alerts->shown.size(); ++i) sim.alerts->press(i, 0);
  for (std::size_t i = 0; i < sim.shareSheet->shown.size(); ++i)
    sim.shareSheet->close(i, std::nullopt, false);
  // Runs what the answers set off before the records are cleared; otherwise its traces would land
  // in the next input.
  sim.settle();
  sim.alerts->shown.clear();
  sim.alerts->notices.clear();
  sim.shareSheet->shown.clear();
  sim.mail->shown.clear();
  host.webView()->evaluations.clear();
}

}  // namespace tvl::fuzz
