// The view of a command's arguments, over the host's value and over the document as read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLJSONDocument.h"
#include "runtime/TVLJSONReader.h"

namespace tvl {
namespace {

// What a service can learn of a value through the view, as one line.
std::string seen(const TVLArgument& value) {
  // The order of the questions decides the wording. Integers are asked for before numbers, so "n:"
  // marks what integer() would not give, such as 3.0. Whatever passes every question is read as a
  // list.
  if (auto bytes = value.bytes()) return "bytes:" + std::to_string(bytes->size());
  if (auto text = value.string()) return "s:" + std::string(*text);
  if (auto integer = value.integer()) return "i:" + std::to_string(*integer);
  if (auto number = value.number()) return "n:" + std::to_string(*number);
  if (auto flag = value.boolean()) return *flag ? "true" : "false";
  if (value.isNull()) return "null";
  if (value.isObject()) return "{" + value.value().dump() + "}";
  std::string list = "[";
  std::size_t count = 0;
  for (const TVLArgument& element : value) {
    // Walking the list and indexing it must agree, at each depth, since seen() calls itself.
    EXPECT_EQ(seen(value.at(count++)), seen(element));
    list += seen(element) + ",";
  }
  EXPECT_EQ(count, value.size());
  return list + "]";
}

// Besides the plain kinds this holds the edges: a whole number past the signed 64-bit range, -0, a
// key given twice, and byte objects at the top, nested, and with data that is not base64.
constexpr const char* kCommand =
    R"(["cb","S","a",[1,-2,18446744073709551615,2.5,-0,3.0,"é",true,null,{"b":1,"b":[true]},
    {"TVLType":"ArrayBuffer","data":"AAEC"},[{"TVLType":"ArrayBuffer","data":"AAEC"}],
    {"TVLType":"ArrayBuffer","data":"!!"},[]]])";

TEST(Argument, ReadsAlikeOverTheHostsValueAndTheDocumentAsRead) {
  const auto asRead =
      TVLInvokedUrlCommand::commandFromDocument(TVLJSONDocument::read(kCommand, 0, 32));
  // Had the document already been turned into a value, the comparison would not reach the view
  // over the document.
  ASSERT_TRUE(asRead && asRead->keepsArgumentsAsRead());
  const TVLInvokedUrlCommand fromValue =
      TVLInvokedUrlCommand::commandFromJson(*TVLJSONReader::read(kCommand));
  // The large number becomes the nearest double, 2 to the 64th, hence the last digit 6. A key
  // given twice keeps its last value. The closing null is index 14, one past the fourteen
  // arguments.
  const char* expected[] = {
      "i:1", "i:-2", "n:18446744073709551616.000000", "n:2.500000", "n:-0.000000", "n:3.000000",
      "s:é", "true", "null", R"({{"b":[true]}})", "bytes:3",
      R"([{{"TVLType":"ArrayBuffer","data":"AAEC"}},])",  // only a top-level argument is bytes
      R"({{"TVLType":"ArrayBuffer","data":"!!"}})", "[]", "null"};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(seen(fromValue.argumentAtIndex(i)), expected[i]) << i;
    EXPECT_EQ(seen(asRead->argumentAtIndex(i)), expected[i]) << i;
    EXPECT_EQ(asRead->argumentAtIndex(i).value(), fromValue.argumentAtIndex(i).value()) << i;
  }
  for (const TVLInvokedUrlCommand* command : {&*asRead, &fromValue}) {
    EXPECT_EQ(seen(command->argumentAtIndex(9).member("b").at(0)), "true");
    EXPECT_TRUE(command->argumentAtIndex(9).member("c").isNull());
    // An argument read as bytes no longer shows its object's members; index 12, whose data could
    // not be decoded, still does.
    EXPECT_FALSE(command->argumentAtIndex(10).isObject());
    EXPECT_FALSE(command->argumentAtIndex(10).contains("data"));
    EXPECT_FALSE(command->argumentAtIndex(11).at(0).isBytes());
    EXPECT_TRUE(command->argumentAtIndex(12).contains("data"));
    // The number 1 is not of the kind asked for, so the default, null, comes back.
    EXPECT_TRUE(command->argumentAtIndex(0, {}, TVLArgumentKind::Bytes).isNull());
  }
}

TEST(Argument, ADefaultKeepsItsOwnValue) {
  TVLInvokedUrlCommand command(json::array(), "cb", "S", "a");
  // The command has no arguments, so index 0 gives the default. That json is a temporary which
  // ends with this statement, so the argument has to keep the value itself for the loop below.
  TVLArgument options = command.argumentAtIndex(0, json{{"list", {"a", "b"}}});
  std::string joined;
  for (const TVLArgument& item : options.member("list")) joined += *item.string();
  EXPECT_EQ(joined, "ab");
}

}  // namespace
}  // namespace tvl
