/*
 * Sends requests through SoupHttpClient to a small local server and checks the response it hands
 * back. Each test registers answers by path, calls send, which returns once the exchange is over,
 * and reads the result. A server that answers with an error status still counts as an answer,
 * while a transfer that gets none sets error and leaves the body empty.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "SoupHttpClient.h"
#include "support/LocalHttpServer.h"

namespace tvl {
namespace {

using test::LocalHttpServer;

std::string text(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

TEST(SoupHttpClient, SendsTheRequestAndReadsStatusHeadersAndBody) {
  LocalHttpServer server;
  server.answer("/echo", {200, "echoed", {{"X-Reply", "  padded "}}});
  SoupHttpClient client;
  HttpRequest request{.url = server.address() + "/echo",
                      .ignoreCache = true,
                      .headers = {{"Accept", "application/json"}}};
  auto response = client.send(request);
  ASSERT_FALSE(response.error) << *response.error;
  EXPECT_EQ(response.statusCode, 200);
  // Names are looked up in lower case, and the blanks around the value are gone: "  padded "
  // arrives as "padded".
  EXPECT_EQ(response.headers["x-reply"], "padded");
  EXPECT_EQ(text(response.body), "echoed");
  // This must stop the test on failure, because the next line reads the first element.
  ASSERT_EQ(server.requests().size(), 1u);
  std::string sent = server.requests()[0];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(sent.rfind("GET /echo HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(sent.find("Accept: application/json\r\n"), std::string::npos);
  EXPECT_NE(sent.find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST(SoupHttpClient, FollowsRedirectsAndReportsHttpErrorsAsStatuses) {
  LocalHttpServer server;
  server.answer("/echo", {200, "here"});
  server.answer("/moved", {302, "", {{"Location", server.address() + "/echo"}}});
  SoupHttpClient client;
  auto moved = client.send({.url = server.address() + "/moved"});
  EXPECT_EQ(moved.statusCode, 200);
  EXPECT_EQ(moved.headers.count("location"), 0u);  // headers of the final answer only
  auto missing = client.send({.url = server.address() + "/nothing"});
  EXPECT_FALSE(missing.error);
  EXPECT_EQ(missing.statusCode, 404);
  EXPECT_EQ(text(missing.body), "no such page");
  // The same path answers GET with "here"; for HEAD the status must arrive without a body.
  auto head = client.send({.url = server.address() + "/echo", .method = "HEAD"});
  EXPECT_EQ(head.statusCode, 200);
  EXPECT_TRUE(head.body.empty());
}

TEST(SoupHttpClient, ReportsTransfersThatGetNoAnswer) {
  SoupHttpClient client;
  std::string closedPort =
      "http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort()) + "/echo";
  // The first URL is refused by a port with no listener; the others have a foreign scheme, no URL
  // syntax or an empty host.
  for (const std::string& url : {closedPort, std::string("file:///etc/passwd"),
                                 std::string("not a url"), std::string("ftp://127.0.0.1/"),
                                 std::string("http:///echo")}) {
    auto response = client.send({.url = url, .timeoutSeconds = 5});
    EXPECT_TRUE(response.error) << url;
    EXPECT_TRUE(response.body.empty()) << url;
  }
  // An answer that never ends is cut off at the time-out, which covers the whole exchange.
  LocalHttpServer server;
  server.answer("/stream", {200, "frame", {}, true});
  auto start = std::chrono::steady_clock::now();
  auto stream = client.send({.url = server.address() + "/stream", .timeoutSeconds = 0.3});
  EXPECT_EQ(stream.error, "no answer before the time-out");
  // The bound is far above the 0.3 seconds asked for, so that a busy machine does not fail the
  // test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace tvl
