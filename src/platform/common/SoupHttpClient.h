#pragma once

#include "platform/HttpClient.h"

namespace tvl {

// HTTP through libsoup, which the web view loads anyway: a client of its own would add its
// libraries to every start of the host.
class SoupHttpClient : public HttpClient {
 public:
  HttpResponse send(const HttpRequest& request) override;
};

}  // namespace tvl
