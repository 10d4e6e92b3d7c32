// The command delegate: callback identifiers, the scripts it evaluates and when it evaluates
// them, resource paths and background work.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Recorder.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLCommandQueue.h"

namespace tvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kInvalid = "Invalid callback id received by sendPluginResult";

TEST(CommandDelegate, AcceptsOnlyShortAsciiCallbackIds) {
  struct Case {
    std::optional<std::string> id;
    bool valid;
  };
  // The length limit lies between 100 and 101 characters. An absent identifier is refused while an
  // empty one is accepted. The identifier ends up between single quotes in the result script, so
  // one holding a quote would end that string early; \xc3\xa9 is the two-byte UTF-8 form of é and
  // falls outside ASCII.
  const Case cases[] = {
      {"Dev1", true},
      {"a.b_c-D9", true},
      {"", true},
      {std::string(100, 'a'), true},
      {std::string(101, 'a'), false},
      {"has blank", false},
      {"it's", false},
      {"caf\xc3\xa9", false},
      {"a'+alert(1)+'", false},
      {std::nullopt, false},
  };
  RecorderHost host;
  for (const auto& c : cases) {
    EXPECT_EQ(host.delegate().isValidCallbackId(c.id), c.valid) << c.id.value_or("<absent>");
    // Cleared in each round, or the line logged for an earlier refused identifier would still be
    // found here.
    host.log->clear();
    host.delegate().sendPluginResult(TVLPluginResult::resultWithStatus(1), c.id);
    EXPECT_EQ(host.log->contains(kInvalid), !c.valid);
  }
  host.log->clear();
  // "INVALID" passes without a log line and without a script: the count at the end stays at four,
  // for Dev1, a.b_c-D9, the empty identifier and the hundred letters.
  host.delegate().sendPluginResult(TVLPluginResult::resultWithStatus(1), "INVALID");
  EXPECT_THAT(host.log->lines(), IsEmpty());
  host.sim->settle();
  EXPECT_EQ(host.evaluatedScripts().size(), 4u);  // one per valid identifier
}

TEST(CommandDelegate, FormatsTheResultScript) {
  // Two things show in the script for this result: the number 3 becomes the object {"code":3}, and
  // keeping the callback turns the argument after the message from 0 to 1.
  auto kept = TVLPluginResult::resultWithStatusMessageToErrorObject(TVLResultStatus_Error, 3);
  kept.setKeepCallbackAsBool(true);
  struct Case {
    TVLPluginResult result;
    std::string script;
  } cases[] = {
      {TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "abc"),
       "tavolin.require('tavolin/exec').nativeCallback('Dev1',1,\"abc\",0, 0)"},
      {TVLPluginResult::resultWithStatus(TVLResultStatus_Error),
       "tavolin.require('tavolin/exec').nativeCallback('Dev1',9,null,0, 0)"},
      {TVLPluginResult::resultWithStatusMessageAsDouble(TVLResultStatus_OK, 1.5),
       "tavolin.require('tavolin/exec').nativeCallback('Dev1',1,1.5,0, 0)"},
      // Objects and lists are parsed as data by the page, never compiled as code.
      {kept, "tavolin.require('tavolin/exec').nativeCallback('Dev1',9,JSON.parse('{\"code\":3}'),1, 0)"},
      {TVLPluginResult::resultWithStatusMessageAsJSONText(TVLResultStatus_OK, R"([{"__proto__":null}])"),
       "tavolin.require('tavolin/exec').nativeCallback('Dev1',1,JSON.parse('[{\"__proto__\":null}]'),0, 0)"},
      // Quotes, backslashes, line separators and everything beyond ASCII are escaped.
      {TVLPluginResult::resultWithStatusMessageAsArray(TVLResultStatus_OK,
                                                       json::array({"it's \\ é \u2028 😀"})),
       R"(tavolin.require('tavolin/exec').nativeCallback('Dev1',1,JSON.parse('["it\'s \\\\ \u00e9 \u2028 \ud83d\ude00"]'),0, 0))"},
  };
  for (auto& c : cases) {
    auto expected = c.script;
    EXPECT_EQ(TVLCommandDelegateImpl::resultScript("Dev1", std::move(c.result)).text(), expected);
  }
}

TEST(CommandDelegate, WrapsScriptsForEvaluationAndFetch) {
  RecorderHost host;
  // With false as second argument the script is there before any turn of the run loop; the
  // default, used for b(); below, leaves it until the next turn.
  host.delegate().evalJs("a();", false);
  EXPECT_THAT(host.evaluatedScripts(),
              ElementsAre("if(typeof tavolin!=='undefined'){"
                          "try{tavolin.require('tavolin/exec').nativeEvalAndFetch(function(){a();"
                          "})}catch(e){console.log('exception nativeEvalAndFetch : '+e);}};"));
  host.delegate().evalJs("b();");
  EXPECT_EQ(host.evaluatedScripts().size(), 1u);
  host.sim->runLoop->runOneTurn();
  EXPECT_EQ(host.evaluatedScripts().size(), 2u);
}

TEST(CommandDelegate, EvaluatesAtOnceWhileACommandRunsUnlessEarlierResultsWait) {
  RecorderHost host;
  const auto result = [](const char* text) {
    return fmt::format("tavolin.require('tavolin/exec').nativeCallback('cb',1,\"{}\",0, 0)", text);
  };
  // Run by the queue's batch loop: evaluated before executePending returns.
  host.queue().enqueueCommandBatch(batch({command("Recorder", "answer", {"a"}, "cb")}));
  host.queue().executePending();
  EXPECT_THAT(host.evaluatedScripts(), ElementsAre(result("a")));

  // Run by the bridge intake: evaluated before the intake returns.
  host.post(command("Recorder", "answer", {"b"}, "cb"));
  EXPECT_THAT(host.evaluatedScripts(), ElementsAre(result("a"), result("b")));

  // A result sent outside any command waits for a later turn, and one sent after it by an
  // intake command waits behind it, so that the page sees them in the order sent.
  host.delegate().sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(1, "c"), "cb");
  // Sent by an intake command, d would go out at once if c were not waiting; the count stays at
  // two until the loop has run.
  host.post(command("Recorder", "answer", {"d"}, "cb"));
  EXPECT_EQ(host.evaluatedScripts().size(), 2u);
  host.sim->settle();
  EXPECT_THAT(host.evaluatedScripts(), ElementsAre(result("a"), result("b"), result("c"), result("d")));

  // Held back while the queue is flushed with delayed responses.
  host.queue().enqueueCommandBatch(batch({command("Recorder", "answer", {"e"}, "cb")}));
  host.delegate().flushCommandQueueWithDelayedJs();
  EXPECT_EQ(host.evaluatedScripts().size(), 4u);
  host.sim->runLoop->runOneTurn();
  EXPECT_EQ(host.evaluatedScripts().size(), 5u);
}

TEST(CommandDelegate, ResultsOfOneQueueRunAreEvaluatedTogether) {
  RecorderHost host;
  const auto result = [](const char* id) {
    return fmt::format("tavolin.require('tavolin/exec').nativeCallback('{}',1,\"hi\",0, 0)", id);
  };
  // Each result's value is a batch the page queued; they come back as one list.
  host.webView()->setEvaluator([](const std::string& script) {
    return script.front() == '[' ? json::array({nullptr, R"([["r3","Recorder","answer",["hi"]]])"})
                                 : json();
  });
  host.queue().enqueueCommandBatch(batch(
      {command("Recorder", "answer", {"hi"}, "r1"), command("Recorder", "answer", {"hi"}, "r2")}));
  host.queue().executePending();
  host.sim->settle();
  EXPECT_THAT(host.evaluatedScripts(),
              ElementsAre("[" + result("r1") + "," + result("r2") + "]", result("r3")));

  // A script a plugin evaluates itself waits for the results sent before it.
  host.webView()->setEvaluator([](const std::string&) { return json(); });
  // r4 is still waiting when evalJs is called, so it has to be evaluated first: the two earlier
  // scripts are followed by r4 at index 2 and x(); at index 3.
  host.queue().enqueueCommandBatch(batch(
      {command("Recorder", "answer", {"hi"}, "r4"), command("Recorder", "evalJs", {"x();"})}));
  host.queue().executePending();
  auto scripts = host.evaluatedScripts();
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[2], result("r4"));
  EXPECT_NE(scripts[3].find("x();"), std::string::npos);
}

// No evaluator is set, so a script counts as running until answerEvaluation is called for it. r0
// to r15 fill the sixteen places; x(); and the 1004 results r16 to r1019 wait behind them.
TEST(CommandDelegate, ResultsWaitWhileSixteenScriptsRunInThePageAndThenGoTogetherInOrder) {
  RecorderHost host;
  const auto result = [](int n) {
    return fmt::format("tavolin.require('tavolin/exec').nativeCallback('r{}',1,\"hi\",0, 0)", n);
  };
  for (int n = 0; n < 16; ++n) host.post(command("Recorder", "answer", {"hi"}, fmt::format("r{}", n)));
  host.post(command("Recorder", "evalJs", {"x();"}));
  for (int n = 16; n < 1020; ++n) host.post(command("Recorder", "answer", {"hi"}, fmt::format("r{}", n)));
  host.sim->settle();
  ASSERT_EQ(host.evaluatedScripts().size(), 16u);  // the page has run none of them yet
  EXPECT_EQ(host.evaluatedScripts().back(), result(15));
  // Each answer frees one place, and three answers let three scripts go: x(); first, then r16 to
  // r1015, then r1016 to r1019. That makes 16 + 3 = 19.
  host.webView()->answerEvaluation(0, nullptr);
  host.webView()->answerEvaluation(1, nullptr);
  host.webView()->answerEvaluation(2, nullptr);
  host.sim->settle();
  auto scripts = host.evaluatedScripts();
  ASSERT_EQ(scripts.size(), 19u);
  EXPECT_NE(scripts[16].find("x();"), std::string::npos);
  // At most a thousand results a script.
  std::string list = "[";
  for (int n = 16; n < 1016; ++n) list += result(n) + ",";
  // Turns the comma after the last result into the closing bracket.
  list.back() = ']';
  EXPECT_EQ(scripts[17], list);
  EXPECT_EQ(scripts[18], "[" + result(1016) + "," + result(1017) + "," + result(1018) + "," +
                             result(1019) + "]");
}

TEST(CommandDelegate, ResultsForADocumentThatWentNeverReachTheNextOne) {
  RecorderHost host;
  for (int n = 0; n < 20; ++n) host.post(command("Recorder", "answer", {"hi"}, fmt::format("r{}", n)));
  host.sim->settle();
  ASSERT_EQ(host.evaluatedScripts().size(), 16u);
  // The page reloads while four results still wait for their turn.
  host.webView()->commitNavigation();
  // The old document's scripts come back with an error and free their places. Neither this nor the
  // parsing of the new document may release the four waiting results, whose callbacks belong to
  // the page that went.
  for (std::size_t n = 0; n < 16; ++n) host.webView()->answerEvaluation(n, nullptr, WebError{0, "gone"});
  host.sim->settle();
  host.webView()->parseDocument();
  host.sim->settle();
  EXPECT_EQ(host.evaluatedScripts().size(), 16u) << host.evaluatedScripts().back();
}

TEST(CommandDelegate, BackgroundResultsReachThePageOnTheMainThreadInOrder) {
  RecorderHost host;
  std::vector<std::thread::id> threads;
  host.webView()->setEvaluator([&](const std::string&) {
    threads.push_back(std::this_thread::get_id());
    return json();
  });
  host.post(command("Recorder", "answerInBackground", {50}, "bg1"));
  host.post(command("Recorder", "answerInBackground", {50}, "bg2"));
  host.sim->settle();
  std::vector<int> first, second;
  // Results sent while earlier ones still run in the page go together, in one script.
  for (const auto& script : host.evaluatedScripts()) {
    // One script can hold many calls; searching again from at + 1 moves past the call just read.
    for (auto at = script.find("nativeCallback('"); at != std::string::npos;
         at = script.find("nativeCallback('", at + 1)) {
      // The text searched for is four characters long, so the value begins at open + 4, and stoi
      // stops at the first character after its digits. The 20 characters compared below include
      // the closing quote of bg1; a call that does not match counts as bg2.
      auto open = script.find("',1,", at);
      int value = std::stoi(script.substr(open + 4));
      (script.compare(at, 20, "nativeCallback('bg1'") == 0 ? first : second).push_back(value);
    }
  }
  ASSERT_EQ(first.size(), 50u);
  ASSERT_EQ(second.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(first[i], i);
    EXPECT_EQ(second[i], i);
  }
  // The test itself runs on the main thread, so its own id is the one to compare with.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(CommandDelegate, RunsTheBatchThatAnEvaluationAnswers) {
  RecorderHost host;
  host.delegate().evalJs("x", false);
  // The value answered is the text of a batch, and its command has run by the time this returns.
  // The plain 7 below holds no commands and changes nothing.
  host.webView()->answerEvaluation(0, batch({command("Recorder", "record", {"from page"})}));
  EXPECT_THAT(actions(), ElementsAre("from page"));
  host.webView()->answerEvaluation(0, 7);
  // The error comes along with a batch, and the batch runs all the same; fetchCommandsFromJs, by
  // contrast, drops a value that comes with an error.
  host.webView()->answerEvaluation(0, batch({command("Recorder", "record", {"error"})}),
                              WebError{1, "failed"});
  EXPECT_THAT(actions(), ElementsAre("from page", "error"));  // errors are not looked at
}

TEST(CommandDelegate, FindsFilesOfThePackagedSite) {
  RecorderHost host;
  host.app.write("www/a/b/c.js", "");
  host.app.write("secret.txt", "");
  auto www = (host.app.root() / "www").string();
  struct Case {
    std::string path;
    std::optional<std::string> found;
  };
  // A path is looked up from www and found only if the file exists: missing.js was not written, so
  // nothing comes back.
  const Case cases[] = {
      {"index.html", www + "/index.html"},
      {"a/b/c.js", www + "/a/b/c.js"},
      {"a/b/missing.js", std::nullopt},
      {"../secret.txt", host.app.root().string() + "/secret.txt"},
      {"../../../../../../../etc/passwd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(host.delegate().pathForResource(c.path), c.found) << c.path;
}

TEST(CommandDelegate, LogsBackgroundWorkThatThrows) {
  RecorderHost host;
  host.delegate().runInBackground([] { throw std::runtime_error("bad disk"); });
  bool ran = false;
  // Queued after the work that throws, it shows that the exception does not stop the queue. It
  // writes to a local variable, so settle has to finish it before the test ends.
  host.delegate().runInBackground([&] { ran = true; });
  host.sim->settle();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(host.log->contains("ERROR: Background work of a plugin failed: bad disk"));
}

TEST(CommandDelegate, ServesSettingsAndPluginsAndStopsOnceDisposed) {
  RecorderHost host({.config = "<preference name='Answer' value='42' />"});
  EXPECT_EQ(host.delegate().settings().tavolinStringSettingForKey("answer"), "42");
  EXPECT_EQ(host.delegate().getCommandInstance("recorder"),
            host.controller->getCommandInstance("Recorder"));
  // From here on the delegate gives out no plugin and no setting, and a script that would
  // otherwise be evaluated at once is dropped.
  host.delegate().dispose();
  EXPECT_FALSE(host.delegate().getCommandInstance("recorder"));
  EXPECT_FALSE(host.delegate().settings().tavolinSettingForKey("answer"));
  host.delegate().evalJs("x", false);
  EXPECT_THAT(host.evaluatedScripts(), IsEmpty());
}

}  // namespace
}  // namespace tvl::test
