/*
 * Joins the build-time settings into store page links; only the exact name "ios" gets the App
 * Store form, and every other name gets the Android one.
 */
#include "core/links.h"

#include "core/settings.h"

namespace eg {

std::string rateUrl(std::string_view systemName) {
  if (systemName == "ios")
    return std::string(settings::kIosStoreAddress) + "/app/id" + settings::kIosStoreId;
  return std::string(settings::kAndroidStoreAddress) +
         "/store/apps/details?id=" + settings::kAndroidPackage;
}

std::string moreGamesUrl() {
  return std::string(settings::kAndroidStoreAddress) +
         "/store/apps/developer?id=" + settings::kDeveloperName;
}

}  // namespace eg
