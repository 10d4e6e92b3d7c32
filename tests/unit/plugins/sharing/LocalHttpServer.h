#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvl::test {

// A small HTTP/1.0 server on 127.0.0.1 for download tests. It answers each path with the
// response set for it (404 otherwise), one connection at a time, and stops with the object or
// after a minute, whichever comes first.
class LocalHttpServer {
 public:
  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };

  LocalHttpServer();
  ~LocalHttpServer();

  void respond(const std::string& path, Response response);
  std::string url(const std::string& pathAndQuery) const;
  // Request lines received ("GET /x HTTP/1.1").
  std::vector<std::string> requests() const;

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Response> responses_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace tvl::test
