#pragma once

namespace tvl {

// The one pool of web content processes that every web view the engine configures shares.
class TVLWebViewProcessPoolFactory {
 public:
  // Created once, on first use, whichever thread asks first.
  static TVLWebViewProcessPoolFactory& sharedFactory();

  const void* sharedProcessPool() const { return &sharedPool_; }

 private:
  TVLWebViewProcessPoolFactory() = default;

  // Only its address is used: it tells web views made with it to share their processes.
  struct ProcessPool {
  } sharedPool_;
};

}  // namespace tvl
