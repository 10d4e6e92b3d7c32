/*
 * Defines the accessor whose function-local static is the single factory instance.
 */
#include "web/TVLWebViewProcessPoolFactory.h"

namespace tvl {

TVLWebViewProcessPoolFactory& TVLWebViewProcessPoolFactory::sharedFactory() {
  static TVLWebViewProcessPoolFactory factory;
  return factory;
}

}  // namespace tvl
