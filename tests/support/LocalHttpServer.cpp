/*
 * Serves canned HTTP answers on the loopback interface from one background thread. The constructor
 * settles the port before that thread starts, so early clients wait in the listen backlog. The
 * thread takes connections one at a time: it reads the head, records it, picks a reply, then
 * closes or holds the connection. The replies and the recorded heads are shared with the calling
 * thread under one mutex.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <chrono>
#include <cstdint>

namespace tvl::test {

namespace {

int listenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  // For port 0 the system picked the number, which getsockname has just read back; on failure
  // `port` keeps its value.
  port = ntohs(address.sin_port);
  return fd;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(int port) : port_(port) {
  listener_ = listenOnLoopback(port_);
  if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stopping_ = true;
  // The thread polls the listener, so it must have ended before the descriptor is closed.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string LocalHttpServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void LocalHttpServer::answer(const std::string& prefix, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[prefix] = std::move(reply);
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int LocalHttpServer::unusedPort() {
  int port = 0;  // the system's choice
  int fd = listenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

void LocalHttpServer::serve() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms wait bounds how long an idle server takes to notice `stopping_`.
    if (poll(&waiting, 1, 50) <= 0) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (handle(connection)) {
      close(connection);
    } else {
      held_.push_back(connection);
    }
  }
  // Only this thread touches `held_`, so it needs no lock.
  for (int connection : held_) close(connection);
}

bool LocalHttpServer::handle(int connection) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd readable{connection, POLLIN, 0};
    if (poll(&readable, 1, 2000) <= 0) return true;
    ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return true;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  std::string target = head.substr(head.find(' ') + 1);
  target = target.substr(0, target.find(' '));
  Reply reply{404, "no such page"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
    // The map is sorted, so the prefixes that match one target come shortest first and the last
    // one wins: with "/a" and "/a/b" stored, "/a/b?x=1" gets the reply of "/a/b".
    for (const auto& [prefix, canned] : replies_)
      if (target.rfind(prefix, 0) == 0) reply = canned;
  }
  std::string fields;
  bool typed = false;
  for (const auto& [name, value] : reply.headers) {
    fields += name + ": " + value + "\r\n";
    typed = typed || strcasecmp(name.c_str(), "Content-Type") == 0;
  }
  if (!typed) fields += "Content-Type: application/json\r\n";
  // An endless reply announces 2^30 bytes whatever its body holds, so the client keeps waiting for
  // the rest.
  std::size_t length = reply.endless ? std::size_t(1) << 30 : reply.body.size();
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                         "\r\n" + fields + "Content-Length: " + std::to_string(length) +
                         "\r\nConnection: close\r\n\r\n" + reply.body;
  // With MSG_NOSIGNAL, a client that has already hung up causes an error here instead of a SIGPIPE
  // that would end the process.
  send(connection, response.data(), response.size(), MSG_NOSIGNAL);
  return !reply.endless;
}

}  // namespace tvl::test
