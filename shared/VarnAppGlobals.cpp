/*
 * Each constant hands its qualified key and its built-in text to the localisation lookup and
 * returns what that lookup gives, on every call.
 */
#include "shared/VarnAppGlobals.h"

#include "base/LocalizedString.h"

namespace VarnAppGlobals {

std::string kApplication_Name() {
  return Localization::GetLocalizedString("VarnAppGlobals.kApplication_Name", "Tovrin 7");
}

std::string kApplication_URLforVersion() {
  return Localization::GetLocalizedString("VarnAppGlobals.kApplication_URLforVersion",
                                          "/TovrinVersion.txt");
}

std::string kApplication_URLforUpgrade() {
  return Localization::GetLocalizedString("VarnAppGlobals.kApplication_URLforUpgrade",
                                          "/OSX_Software/Undelete/Data_Recovery/Tovrin");
}

}  // namespace VarnAppGlobals
