/*
 * Runs CurlHttpClient against a small HTTP server in the same process, so no outside network is
 * needed. The test's thread sends while the server's thread takes one connection at a time, reads
 * to the end of the headers and answers by path. /echo returns the request itself as the body,
 * which lets a test see what the client really sent.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/common/CurlHttpClient.h"

namespace tvl {
namespace {

// A one-thread HTTP server on 127.0.0.1 that answers each request by its path. It waits at most
// a few seconds for each connection and stops with the test.
class TinyServer {
 public:
  TinyServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    // The port was left 0, so the system chose a free one; getsockname tells which, for url to
    // use.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // On a listening socket this limits accept: after five seconds without a client it fails and
    // serve returns.
    timeval wait{5, 0};
    setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The thread starts last because it uses listener_ and port_, which have to be set by then.
    thread_ = std::thread([this] { serve(); });
  }
  ~TinyServer() {
    // The flag is set before shutdown wakes a waiting accept, and the join keeps the members alive
    // until the thread is done with them.
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      timeval wait{5, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      std::string request;
      char buffer[4096];
      // A request may arrive in pieces, so reading goes on until the blank line after the headers,
      // or until the client closes, fails or stays silent for five seconds.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::string reply = answer(request);
      // If the client has already gone, MSG_NOSIGNAL makes this an error instead of a SIGPIPE that
      // would end the test program.
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  std::string answer(const std::string& request) const {
    // The path stands between the first two spaces: "GET /echo HTTP/1.1" gives /echo. With no
    // space at all, npos + 1 wraps to 0, so an empty request gives an empty path and a 404.
    std::string path = request.substr(request.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    auto respond = [](const std::string& status, const std::string& headers,
                      const std::string& body) {
      return "HTTP/1.1 " + status + "\r\n" + headers +
             "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
             body;
    };
    if (path == "/echo") return respond("200 OK", "X-Reply:  padded \r\n", request);
    if (path == "/moved") return respond("302 Found", "Location: " + url("/echo") + "\r\n", "");
    return respond("404 Not Found", "", "nothing here");
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

std::string text(const std::vector<std::uint8_t>& body) {
  return {body.begin(), body.end()};
}

TEST(CurlHttpClient, SendsTheRequestAndReadsStatusHeadersAndBody) {
  TinyServer server;
  CurlHttpClient client;
  HttpRequest request{
      .url = server.url("/echo"), .ignoreCache = true, .headers = {{"Accept", "application/json"}}};
  auto response = client.send(request);
  ASSERT_FALSE(response.error) << *response.error;
  EXPECT_EQ(response.statusCode, 200);
  // The server sends X-Reply with spaces around its value; the client hands on the name in lower
  // case and the value trimmed.
  EXPECT_EQ(response.headers["x-reply"], "padded");
  std::string echoed = text(response.body);
  EXPECT_EQ(echoed.rfind("GET /echo HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(echoed.find("Accept: application/json\r\n"), std::string::npos);
  EXPECT_NE(echoed.find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST(CurlHttpClient, FollowsRedirectsAndReportsHttpErrorsAsStatuses) {
  TinyServer server;
  CurlHttpClient client;
  auto moved = client.send({.url = server.url("/moved")});
  EXPECT_EQ(moved.statusCode, 200);
  EXPECT_EQ(moved.headers.count("location"), 0u);  // headers of the final answer only
  auto missing = client.send({.url = server.url("/nothing")});
  EXPECT_FALSE(missing.error);
  EXPECT_EQ(missing.statusCode, 404);
  EXPECT_EQ(text(missing.body), "nothing here");
  // The server ignores the method and sends a body even for HEAD, so the empty body is the
  // client's doing.
  auto head = client.send({.url = server.url("/echo"), .method = "HEAD"});
  EXPECT_EQ(head.statusCode, 200);
  EXPECT_TRUE(head.body.empty());
}

TEST(CurlHttpClient, ReportsTransfersThatGetNoAnswer) {
  CurlHttpClient client;
  std::string closedPort;
  {
    // The server lives only in this block. After it nothing listens on the port any more, so a
    // connection is refused.
    TinyServer server;
    closedPort = server.url("/echo");
  }
  // libcurl itself can read file URLs, so the error for that one shows that the client limits the
  // schemes it accepts.
  for (const std::string& url : {closedPort, std::string("file:///etc/passwd"),
                                 std::string("not a url"), std::string("ftp://127.0.0.1/")}) {
    auto response = client.send({.url = url, .timeoutSeconds = 5});
    EXPECT_TRUE(response.error) << url;
    EXPECT_TRUE(response.body.empty()) << url;
  }
}

}  // namespace
}  // namespace tvl
