#pragma once

#include <string>

namespace tvl {

// The general clipboard. Main thread only.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // Places `value` under the type identifier `type` (e.g. "public.utf8-plain-text").
  virtual void setValue(const std::string& value, const std::string& type) = 0;
};

}  // namespace tvl
