/*
 * Declares an HTTP client that sends each request through libcurl.
 */
#pragma once

#include "platform/HttpClient.h"

namespace tvl {

class CurlHttpClient : public HttpClient {
 public:
  HttpResponse send(const HttpRequest& request) override;
};

}  // namespace tvl
