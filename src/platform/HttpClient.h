#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  double timeoutSeconds = 60;
  // Fetch from the origin even when a cache holds an answer.
  bool ignoreCache = false;
  std::map<std::string, std::string> headers = {};
};

struct HttpResponse {
  int statusCode = 0;
  // Names in lower case.
  std::map<std::string, std::string> headers;
  std::vector<std::uint8_t> body;
  // Set when no answer came (no server, time-out, bad URL).
  std::optional<std::string> error;
};

// Synchronous HTTP; for background threads only.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

}  // namespace tvl
