#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tvl::test {

// An HTTP/1.1 server on 127.0.0.1 with canned answers by path; one request per connection.
// It stops when destroyed, and by itself after a minute at most.
class LocalHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    // Sent as they are; "Content-Type: application/json" unless one of them names a type.
    std::vector<std::pair<std::string, std::string>> headers = {};
    // The body is sent, and the connection stays open as if much more were still to come (a
    // camera stream): the answer never ends.
    bool endless = false;
  };

  // On a port of the system's choice, or on `port` (a dev server a test starts late).
  explicit LocalHttpServer(int port = 0);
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
  // False when the connection is held open for an endless answer.
  bool handle(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace tvl::test
