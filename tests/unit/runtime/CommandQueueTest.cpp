// The command queue: single commands, batches in order within the 8 ms slice, and its log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Recorder.h"
#include "runtime/TVLCommandQueue.h"

namespace tvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each case gets a host of its own, and its log is cleared after set-up, so ElementsAre holds
// execute to exactly one line. No script may reach the page even though the cb identifier was
// given.
TEST(CommandQueue, ExecuteLogsEachKindOfMissAndSendsNothing) {
  struct Case {
    json commandArray;
    const char* line;
  };
  // A command reads callback identifier, service, action, arguments; null or a number in the place
  // of a name counts as no name. The last case differs from a real action by its capital R alone:
  // action names keep their case, while service names do not.
  const Case cases[] = {
      {json::array({"cb", nullptr, "record", json::array()}),
       "ERROR: Classname and/or methodName not found for command."},
      {json::array({"cb", "Recorder", 5, json::array()}),
       "ERROR: Classname and/or methodName not found for command."},
      {command("Nobody", "record", json::array(), "cb"),
       "ERROR: Plugin 'Nobody' not found, or is not a TVLPlugin. Check your plugin mapping in "
       "config.xml."},
      {command("Recorder", "Record", json::array(), "cb"),
       "ERROR: Method 'Record:' not defined in Plugin 'Recorder'"},
  };
  for (const auto& c : cases) {
    RecorderHost host;
    host.log->clear();
    EXPECT_FALSE(host.queue().execute(TVLInvokedUrlCommand::commandFromJson(c.commandArray)));
    host.sim->settle();
    EXPECT_THAT(host.log->lines(), ElementsAre(c.line));
    EXPECT_THAT(host.evaluatedScripts(), IsEmpty());
  }
}

// A service listed in the configuration whose class is missing differs from an unknown one: the
// page gets an error result, where the Nobody case above only logs.
TEST(CommandQueue, AServiceMappedToAMissingClassIsAnsweredWithAnErrorNamingBoth) {
  RecorderHost host({.features = {{"Device", "TVLDevise"}}});
  host.log->clear();
  EXPECT_FALSE(host.queue().execute(
      TVLInvokedUrlCommand::commandFromJson(command("Device", "getDeviceInfo", json::array(), "cb"))));
  auto answers = host.answersFor("cb");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, TVLResultStatus_Error);
  EXPECT_EQ(answers[0].message,
            "service \"Device\" is mapped in config.xml to the class \"TVLDevise\", which does "
            "not exist");
  EXPECT_EQ(host.log->count("TVLPlugin class TVLDevise (pluginName: Device) does not exist."), 1);
}

TEST(CommandQueue, ExecuteFindsTheServiceInAnyCase) {
  RecorderHost host;
  EXPECT_TRUE(host.queue().execute(
      TVLInvokedUrlCommand::commandFromJson(command("rECORDER", "record", {"x"}))));
  EXPECT_EQ(actions().back(), "x");
}

TEST(CommandQueue, AThrowingActionIsLoggedAndTheHostGoesOn) {
  RecorderHost host;
  host.log->clear();
  host.queue().enqueueCommandBatch(batch(
      {command("Recorder", "fail", json::array()), command("Recorder", "record", {"after"})}));
  host.queue().executePending();
  EXPECT_THAT(host.log->lines(),
              ElementsAre("ERROR: Method 'fail:' of Plugin 'Recorder' failed: boom"));
  EXPECT_EQ(actions().back(), "after");
  EXPECT_FALSE(host.queue().currentlyExecuting());
}

TEST(CommandQueue, WarnsAboutActionsSlowerThanTenMilliseconds) {
  RecorderHost host;
  host.log->clear();
  // The second argument of record is the time in milliseconds the action takes: 9 stays under the
  // limit and logs nothing, 12.5 goes over it.
  host.queue().execute(
      TVLInvokedUrlCommand::commandFromJson(command("Recorder", "record", {"a", 9})));
  EXPECT_THAT(host.log->lines(), IsEmpty());
  host.queue().execute(
      TVLInvokedUrlCommand::commandFromJson(command("Recorder", "record", {"b", 12.5})));
  ASSERT_EQ(host.log->lines().size(), 1u);
  EXPECT_THAT(host.log->lines()[0],
              ::testing::MatchesRegex("THREAD WARNING: \\['Recorder'\\] took '12\\.5[0-9]{5}' "
                                      "ms\\. Plugin should use a background thread\\."));
}

TEST(CommandQueue, YieldsTheMainLoopOnceABatchHasRunForEightMilliseconds) {
  RecorderHost host;
  auto five = [](const char* name) { return command("Recorder", "record", {name, 5}); };
  host.queue().enqueueCommandBatch(batch({five("1"), five("2"), five("3")}));
  host.queue().enqueueCommandBatch(batch({command("Recorder", "record", {"4"})}));
  // Time is looked at between commands: after 1 it stands at 5 ms, below 8, so 2 runs; after 2 it
  // stands at 10 ms, and 3 is left for the next turn.
  host.queue().executePending();
  EXPECT_THAT(actions(), ElementsAre("1", "2"));
  EXPECT_FALSE(host.queue().currentlyExecuting());
  host.sim->runLoop->runOneTurn();
  // One slice again: 3 takes 5 ms, so 4 follows in the same turn.
  EXPECT_THAT(actions(), ElementsAre("1", "2", "3", "4"));
}

TEST(CommandQueue, NeverInterruptsTheLastBatchForTheSlice) {
  RecorderHost host;
  // Each command outlasts the 8 ms slice by itself, so one runs per turn. A command that has begun
  // is run to its end.
  host.queue().enqueueCommandBatch(
      batch({command("Recorder", "record", {"1", 20}), command("Recorder", "record", {"2", 20})}));
  host.queue().executePending();
  EXPECT_THAT(actions(), ElementsAre("1"));  // more remains after 20 ms: the rest waits a turn
  host.sim->runLoop->runOneTurn();
  EXPECT_THAT(actions(), ElementsAre("1", "2"));
}

// A batch of one record command for `name`, padded with `unit` (then "x") to `bytes` bytes.
std::string batchOfBytes(const std::string& name, std::size_t bytes, const std::string& unit) {
  auto make = [&](const std::string& pad) {
    return batch({command("Recorder", "record", {name, 0, pad})});
  };
  // The batch text with an empty pad is the fixed part, and the rest is room for padding. The
  // subtraction is unsigned, so bytes must be at least that fixed size. With a two-byte unit and a
  // room of 7, three units are added and one x fills the last byte.
  std::size_t room = bytes - make("").size();
  std::string pad;
  for (std::size_t i = 0; i < room / unit.size(); ++i) pad += unit;
  return make(pad + std::string(room % unit.size(), 'x'));
}

TEST(CommandQueue, ParsesLargeBatchesInTheBackgroundAndKeepsArrivalOrder) {
  RecorderHost host(RecorderHost::Options{.manualQueue = true});
  host.queue().enqueueCommandBatch(batchOfBytes("long", kLargeMessageBytes + 1000, "x"));
  host.queue().enqueueCommandBatch(batch({command("Recorder", "record", {"short"})}));
  host.queue().executePending();
  EXPECT_THAT(actions(), IsEmpty());  // the short batch waits behind the one being parsed
  // Only the long batch became a task; the short one was small enough to be read at once, yet must
  // not overtake it.
  ASSERT_EQ(host.manual->tasks.size(), 1u);
  host.manual->runAll();
  EXPECT_THAT(actions(), IsEmpty());  // run on the main loop, not on the parsing thread
  host.sim->runLoop->runUntilIdle();
  EXPECT_THAT(actions(), ElementsAre("long", "short"));
}

TEST(CommandQueue, MeasuresTheBackgroundThresholdInBytes) {
  struct Case {
    std::size_t bytes;
    const char* unit;
    std::size_t backgroundTasks;
  };
  // The limit itself already counts as large. A text of two-byte characters has about half as many
  // characters as bytes, so the last case would give no background task if characters were
  // counted.
  const Case cases[] = {{kLargeMessageBytes - 1, "x", 0},
                        {kLargeMessageBytes - 1, "\xc3\xa9", 0},
                        {kLargeMessageBytes, "x", 1},
                        {kLargeMessageBytes, "\xc3\xa9", 1}};
  for (const auto& c : cases) {
    RecorderHost host(RecorderHost::Options{.manualQueue = true});
    auto text = batchOfBytes("x", c.bytes, c.unit);
    ASSERT_EQ(text.size(), c.bytes);
    host.queue().enqueueCommandBatch(text);
    EXPECT_EQ(host.manual->tasks.size(), c.backgroundTasks) << c.bytes << c.unit;
  }
}

TEST(CommandQueue, ABatchThatDoesNotParseHoldsNothingBack) {
  RecorderHost host(RecorderHost::Options{.manualQueue = true});
  host.log->clear();
  // Cut off in the middle, too deeply nested, or valid JSON that is not a list: such texts are
  // dropped, and the good batch behind them still runs.
  host.queue().enqueueCommandBatch("[[null, \"Recorder\"");
  host.queue().enqueueCommandBatch(std::string(kLargeMessageBytes, '['));  // read in the background
  host.queue().enqueueCommandBatch("{\"not\": \"a list\"}");
  host.queue().enqueueCommandBatch("");
  host.queue().enqueueCommandBatch(batch({command("Recorder", "record", {"runs"})}));
  host.manual->runAll();
  host.sim->runLoop->runUntilIdle();
  EXPECT_THAT(actions(), ElementsAre("runs"));
  EXPECT_EQ(host.log->count("JSON text error: "), 1);
  // The brackets are refused for their depth before the text's end is reached.
  EXPECT_EQ(host.log->count("ERROR: Refused a command: nested more than 512 levels deep"), 1);
}

TEST(CommandQueue, DropsMalformedCommandsOfABatchWithOneLine) {
  RecorderHost host;
  host.log->clear();
  // The first entry lacks names and an argument list, the second has a string where the list
  // belongs. Each gets a line of its own, hence two, and the third runs.
  host.queue().enqueueCommandBatch(
      R"([[1, 2], [null, "Recorder", "record", "notalist"], [null, "Recorder", "record", ["ok"]]])");
  host.queue().executePending();
  EXPECT_THAT(actions(), ElementsAre("ok"));
  EXPECT_EQ(host.log->count("ERROR: Dropped a malformed command: "), 2);
}

std::string nestedText(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// How many of the scripts evaluated in the page answer `callbackId` with the error `why`.
int refusals(const RecorderHost& host, const std::string& callbackId, const std::string& why) {
  // Looks for the answer inside each script, since several results can share one as a list. It
  // counts scripts, so two equal answers in the same script add up to one.
  auto scripts = host.evaluatedScripts();
  auto answer = "nativeCallback('" + callbackId + "',9,\"" + why + "\",0, 0)";
  return int(std::count_if(scripts.begin(), scripts.end(),
                           [&](const std::string& script) { return script.find(answer) != std::string::npos; }));
}

TEST(CommandQueue, RefusesOnlyTheCommandsOfABatchThatNestTooDeeply) {
  RecorderHost host;
  host.log->clear();
  // Large, so read on the background queue.
  host.queue().enqueueCommandBatch(
      "[" + command("Recorder", "record", {"before"}).dump() + R"(, ["deep", "Recorder", "record", [)" +
      nestedText(100000) + "]], [null, " + nestedText(100000) + "]," +
      nestedText(512) +  // a list, not a command, as deep as a command may be
      "," + command("Recorder", "record", {"after"}).dump() + "]");
  host.sim->settle();
  host.queue().executePending();
  host.sim->settle();
  EXPECT_THAT(actions(), ElementsAre("before", "after"));
  EXPECT_EQ(refusals(host, "deep", "nested more than 512 levels deep"), 1);
  EXPECT_THAT(host.log->lines(),
              ElementsAre("ERROR: Refused a command: nested more than 512 levels deep",
                          "... repeated 1 times",
                          "ERROR: Dropped a malformed command: " + nestedText(512)));
}

TEST(CommandQueue, AnswersTheCommandsBeyondTheCapOfThoseWaitingInsteadOfQueueingThem) {
  RecorderHost host(RecorderHost::Options{.manualQueue = true});
  // The first command ends its slice, so that all the others wait: one place is left.
  std::string waiting = "[" + command("Recorder", "record", {"first", 10}).dump();
  // Starts at 1 because the first command is already in the text, which makes kMaxWaitingCommands
  // in all. The first runs for 10 ms and uses up the slice, so one fewer than the limit keeps
  // waiting. The fillers name no service and only take up places.
  for (std::size_t i = 1; i < TVLCommandQueue::kMaxWaitingCommands; ++i)
    waiting += ",[null,null,null,[]]";
  host.queue().enqueueCommandBatch(waiting + "]");
  host.manual->runAll();
  host.sim->runLoop->runOneTurn();
  ASSERT_THAT(actions(), ElementsAre("first"));
  host.log->clear();
  host.queue().enqueueCommandBatch(batch({command("Recorder", "record", {"last in"}, "in"),
                                          command("Recorder", "record", {"out"}, "out1"),
                                          command("Recorder", "record", {"out"}, "out2")}));
  const std::string why = "100000 commands are waiting to run";
  EXPECT_THAT(host.log->lines(),
              ElementsAre("ERROR: Refused a command: " + why, "... repeated 1 times"));
  host.sim->settle();
  EXPECT_EQ(refusals(host, "out1", why) + refusals(host, "out2", why), 2);
  EXPECT_THAT(actions(), ElementsAre("first", "last in"));
  // Once they have run, the queue takes batches again.
  host.queue().enqueueCommandBatch(batch({command("Recorder", "record", {"later"})}));
  host.queue().executePending();
  EXPECT_THAT(actions(), ElementsAre("first", "last in", "later"));
}

TEST(CommandQueue, RefusesABatchTextLargerThanAMessageMay) {
  RecorderHost host;
  // 64 << 20 is 67108864, so the x's alone reach the limit and the JSON around them takes the text
  // over it. The limit is on the whole text: the small first command is refused along with the
  // large second, and each gets its own answer.
  std::string text = R"([["first","Recorder","record",["small"]],["second","Recorder","record",[")" +
                     std::string(64 << 20, 'x') + "\"]]]";
  host.queue().enqueueCommandBatch(text);
  host.queue().executePending();
  host.sim->settle();
  auto why = std::to_string(text.size()) + " bytes, more than the 67108864 a message may have";
  EXPECT_EQ(refusals(host, "first", why), 1);
  EXPECT_EQ(refusals(host, "second", why), 1);
  EXPECT_THAT(actions(), IsEmpty());
}

TEST(CommandQueue, ExecutePendingDoesNotNest) {
  RecorderHost host;
  host.queue().enqueueCommandBatch(
      batch({command("Recorder", "nest", {"n"}), command("Recorder", "record", {"next"})}));
  // Were the queue to run inside the nested call, next would appear between the two entries of n.
  host.queue().executePending();
  EXPECT_THAT(actions(), ElementsAre("n<", "n>", "next"));
}

TEST(CommandQueue, FetchesThePagesCommandsAndRunsThem) {
  RecorderHost host;
  host.queue().fetchCommandsFromJs();
  ASSERT_THAT(host.evaluatedScripts(),
              ElementsAre("tavolin.require('tavolin/exec').nativeFetchMessages()"));
  // The batch runs before answerEvaluation returns. The two answers after it, one with an error
  // and one that is a number, leave the list of actions as it was.
  host.webView()->answerEvaluation(0, batch({command("Recorder", "record", {"fetched"})}));
  EXPECT_THAT(actions(), ElementsAre("fetched"));
  host.webView()->answerEvaluation(0, batch({command("Recorder", "record", {"ignored"})}),
                              WebError{1, "gone"});
  host.webView()->answerEvaluation(0, 42);
  EXPECT_THAT(actions(), ElementsAre("fetched"));
}

TEST(CommandQueue, FindsNoPluginOnceDisposed) {
  RecorderHost host;
  auto queue = host.controller->commandQueue();
  // Disposing of the queue alone is enough: the controller is not disposed of here, but execute
  // now logs the same line as for an unknown service.
  queue->dispose();
  host.log->clear();
  EXPECT_FALSE(
      queue->execute(TVLInvokedUrlCommand::commandFromJson(command("Recorder", "record", {"x"}))));
  EXPECT_EQ(host.log->count("ERROR: Plugin 'Recorder' not found"), 1);
}

}  // namespace
}  // namespace tvl::test
