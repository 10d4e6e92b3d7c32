#pragma once

#include <string>

namespace tvl {

// Compares dotted version texts numerically, component by component ("10.3" < "11" and
// "7.0" == "7"); a component that is not a number counts as 0. Answers <0, 0 or >0.
int TVLCompareSystemVersion(const std::string& version, const std::string& other);

// The leading number of a version text as a float ("10.3.1" gives 10.3); 0 when there is none.
double TVLSystemVersionFloatValue(const std::string& version);

}  // namespace tvl
