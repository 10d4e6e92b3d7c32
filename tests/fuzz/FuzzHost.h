#pragma once

#include "support/SimHost.h"

namespace tvl::fuzz {

// The text of a file beside the site that only "/_app_file_" URLs may serve.
inline constexpr const char* kOutsideSecret = "outside the site";

// One sim host for the whole fuzzing run: the real engine serving the site over the "app"
// scheme, every service, a plugin that echoes its arguments back ("Echo"), no HTTP (nothing a
// fuzzer writes reaches the network) and a silent log.
test::SimHost& sharedHost();

// Runs everything that an input set off, answering every panel and sheet so that their
// answers run too, and forgets what the page was sent and shown.
void endInput(test::SimHost& host);

}  // namespace tvl::fuzz
