/*
 * Stands in for the pasteboard by appending each value set on the main thread to a list, so
 * earlier values remain readable.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/MainThread.h"
#include "platform/Pasteboard.h"

namespace tvl {

class SimPasteboard : public Pasteboard {
 public:
  void setValue(const std::string& value, const std::string& type) override {
    TVL_ASSERT_MAIN_THREAD();
    values.emplace_back(value, type);
  }
  // (value, type) in the order placed.
  std::vector<std::pair<std::string, std::string>> values;
};

}  // namespace tvl
