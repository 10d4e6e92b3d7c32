// What the user sees when the start page is missing, in the real web view.
#include <gtest/gtest.h>

#include <memory>

#include "ServiceHarness.h"
#include "platform/WebView.h"

namespace tvl::test {
namespace {

const std::string kMissingStartPage = R"(<content src="missing.html" />)";
const std::string kMessage = "ERROR: Start Page at 'www/missing.html' was not found.";

// The text of the page's body, once the page has loaded.
std::optional<std::string> bodyText(ServiceHarness& host) {
  // The answer may come after a timed-out wait; it must not write into a dead frame.
  auto text = std::make_shared<std::optional<std::string>>();
  auto asked = std::make_shared<bool>(false);
  auto answer = [text, asked](const nlohmann::json& value, const std::optional<WebError>&) {
    if (value.is_string()) *text = value.get<std::string>();
    *asked = false;
  };
  host.waitFor([&] {
    if (!*asked) {
      *asked = true;
      dynamic_cast<WebView&>(host.webView())
          .evaluateJavaScript("document.readyState === 'complete' ? document.body.textContent : null",
                              answer);
    }
    return text->has_value();
  });
  return *text;
}

TEST(StartPageE2E, AMissingStartPageIsToldInAppSchemeMode) {
  ServiceHarness host("", kMissingStartPage);
  EXPECT_EQ(bodyText(host), " " + kMessage + " ");
}

TEST(StartPageE2E, AMissingStartPageIsToldInFileSchemeMode) {
  ServiceHarness host("", kMissingStartPage + R"(<preference name="scheme" value="file" />)");
  EXPECT_EQ(bodyText(host), " " + kMessage + " ");
}

TEST(StartPageE2E, TheErrorPageOfAMissingStartPageRunsInAppSchemeMode) {
  ServiceHarness host(
      "report('error page ' + location.href + ' | ' + "
      "new URLSearchParams(location.search).get('error'));",
      kMissingStartPage + R"(<preference name="ErrorUrl" value="index.html" />)");
  ASSERT_TRUE(host.waitForLog("E2E: error page"));
  EXPECT_EQ(host.log.count("E2E: error page app://localhost/index.html?error=ERROR:%20Start%20Page"
                           "%20at%20'www/missing.html'%20was%20not%20found. | " +
                           kMessage),
            1);
}

}  // namespace
}  // namespace tvl::test
