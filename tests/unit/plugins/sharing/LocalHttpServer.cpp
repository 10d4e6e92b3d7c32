/*
 * Answers HTTP requests on a loopback port from a table of canned responses, so download code can
 * run without a network. The constructor listens before it starts the thread that runs serve(),
 * which accepts one connection at a time and passes it to answer(). The test's thread and the
 * server's thread share the responses and the request log, both guarded by mutex_; stopping_ is
 * atomic because the loop reads it outside the lock.
 */
#include "unit/plugins/sharing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tvl::test {

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 8);
  // Port 0 in the bind address lets the system pick a free port, so the number has to be read back
  // before url() can use it.
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stopping_ = true;
  // The loop may be polling listener_ until its 50 ms timeout, so the socket is closed after the
  // thread has ended.
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::respond(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  responses_[path] = std::move(response);
}

std::string LocalHttpServer::url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::serve() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void LocalHttpServer::answer(int connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 2000) <= 0) return;
    auto got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  std::string line = request.substr(0, request.find("\r\n"));
  // For "GET /a?b=1 HTTP/1.1" the target is /a?b=1 and the path /a: the query takes no part in the
  // lookup, but the log keeps it.
  auto pathStart = line.find(' ') + 1;
  std::string target = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
  std::string path = target.substr(0, target.find('?'));
  Response response{404, {}, "not here"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(line);
    if (auto it = responses_.find(path); it != responses_.end()) response = it->second;
  }
  std::string text = "HTTP/1.0 " + std::to_string(response.status) + " X\r\n";
  for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
  text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n" + response.body;
  ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace tvl::test
