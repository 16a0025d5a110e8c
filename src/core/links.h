#pragma once
// Outside pages built from the build-time settings.
#include <string>
#include <string_view>

namespace eg {

// The game's own store page: the App Store page on iOS, else the Android
// details page.
std::string rateUrl(std::string_view systemName);
// The maker's developer page on the Android store, on every system.
std::string moreGamesUrl();

}  // namespace eg
