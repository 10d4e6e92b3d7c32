#pragma once

#include <optional>
#include <string>

namespace tvl {

// The type of an activity that carries a web link the application was opened with.
inline constexpr const char* UserActivityTypeBrowsingWeb = "UserActivityTypeBrowsingWeb";

// An activity the system asks the application to continue, such as a web link that the
// application claims.
struct UserActivity {
  std::string activityType;
  std::optional<std::string> webpageURL;
};

}  // namespace tvl
