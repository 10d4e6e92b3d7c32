// A service of the Notes app, built against an installed Tavolin and loaded from the app's
// plugins/ folder: "summarize" answers a text's first line and its count of words.
#include <sstream>
#include <string>

#include "runtime/TVLModule.h"

class Notes : public tvl::TVLPlugin {
 public:
  Notes() { defineActions<Notes>({{"summarize:", &Notes::summarize}}); }

 private:
  void summarize(const tvl::TVLInvokedUrlCommand& command) {
    auto text = command.argumentAtIndex(0).string();
    if (!text) {
      sendPluginResult(tvl::TVLPluginResult::resultWithStatusMessageAsString(
                           tvl::TVLResultStatus_Error, "summarize takes a text"),
                       command.callbackId());
      return;
    }
    std::istringstream words{std::string(*text)};
    std::string title(text->substr(0, text->find('\n'))), word;
    int count = 0;
    while (words >> word) ++count;
    sendPluginResult(tvl::TVLPluginResult::resultWithStatusMessageAsDictionary(
                         tvl::TVLResultStatus_OK, {{"title", title}, {"words", count}}),
                     command.callbackId());
  }
};

TVL_SERVICE_MODULE(services) { services.add<Notes>("Notes"); }
