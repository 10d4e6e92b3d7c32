// A module built for an SDK with another ABI: the host must refuse it before calling any of it.
#include <cstdlib>

#include "runtime/TVLModule.h"

extern "C" __attribute__((visibility("default"))) const int tavolin_sdk_abi = 99;
extern "C" __attribute__((visibility("default"))) void tavolin_register_services(tvl::TVLModuleServices&) {
  std::abort();
}
