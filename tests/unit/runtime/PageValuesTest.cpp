#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLJSONReader.h"
#include "runtime/TVLPluginResult.h"
#include "support/PageJS.h"

namespace tvl::test {
namespace {

// An object whose keys the page wrote in an order no sorting gives back, its first key
// repeated at the end.
std::string manyKeys(int count) {
  std::string text = "{";
  for (int i = count; i > 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + "\"k" + std::to_string(count) + "\":-1}";
}

std::string resultScript(std::optional<json> message) {
  return TVLCommandDelegateImpl::resultScript("cb1", TVLPluginResult(TVLResultStatus_OK, std::move(message)))
      .text();
}

// A value the page sends comes back, through the reader, the host's value and the result script,
// as what JSON.parse gave the page for the text it sent: keys in the order written, -0 as -0.
// Either reader: a lone surrogate or an integer beyond 64 bits sends a text to the tolerant one.
TEST(PageValues, AValuePassedOnComesBackAsThePageWroteIt) {
  struct Case {
    std::string text;
    std::string asTheHostCarriesIt;  // when not the text itself: UTF-8 has no lone surrogate
  };
  const Case cases[] = {
      {R"({"zeta":1,"alpha":2,"mid":{"y":[{"b":1,"a":2}],"x":null}})", ""},
      {R"([-0,-0.0,-0e3,0,-1.5,0.1,1e300,{"s":"-0","t":"a\"-0"}])", ""},
      {R"({"a":1,"b":2,"a":3})", ""},
      {R"(["caf\u00e9 \ud83d\ude00","\u0000\u001f"])", ""},
      {manyKeys(3000), ""},
      {R"([{"zeta":"\ud83d","alpha":-0}])", R"([{"zeta":"\ufffd","alpha":-0}])"},
      {R"([100000000000000000000,{"zeta":-0,"alpha":[-0.0]},{"a":1,"a":2}])", ""},
  };
  std::vector<std::string> texts, scripts;
  for (const auto& c : cases) {
    auto value = TVLJSONReader::read(c.text);
    ASSERT_TRUE(value) << c.text;
    scripts.push_back(resultScript(std::move(*value)));
    texts.push_back(c.asTheHostCarriesIt.empty() ? c.text : c.asTheHostCarriesIt);
  }
  auto expected = parsedByPage(texts);
  if (!expected) GTEST_SKIP() << "node is not installed";
  auto answered = answeredToPage(scripts);
  ASSERT_TRUE(answered);
  ASSERT_EQ(answered->size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ((*answered)[i], (*expected)[i]) << texts[i].substr(0, 200);
}

// Text that is not UTF-8 keeps its message and its status; each bad byte is U+FFFD.
TEST(PageValues, BytesThatAreNotUTF8ReachThePageAsReplacementCharacters) {
  auto answered = answeredToPage({resultScript(json("caf\xE9")),
                                  resultScript(json{{"k\xFF", {"\xC3", "ok"}}})});
  if (!answered) GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(*answered, (std::vector<std::string>{R"("caf�")", R"({"k�":["�","ok"]})"}));
  EXPECT_EQ(resultScript(json("caf\xE9")).rfind("tavolin.require('tavolin/exec').nativeCallback('cb1',1,", 0), 0u);
}

}  // namespace
}  // namespace tvl::test
