#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvl::test::review {

// An HTTP/1.1 server on 127.0.0.1 with canned answers by path; one request per connection.
// It stops when destroyed, and by itself after a minute at most.
class LocalHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string address() const;
  // Answers requests whose path (with the query) starts with `prefix`; 404 otherwise.
  void answer(const std::string& prefix, Reply reply);
  // The request heads received, oldest first.
  std::vector<std::string> requests() const;

  // A port on which nothing listens.
  static int unusedPort();

 private:
  void serve();
  void handle(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace tvl::test::review
