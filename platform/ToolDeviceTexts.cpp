/*
 * Supplies the localised texts that explain why a device cannot be handed to the tools. Each text
 * is looked up under "ToolDeviceTexts." plus its function's name, with the English text as the
 * fallback. The texts that take a device fill %1 with its name.
 */
#include "platform/ToolDeviceTexts.h"

#include "base/LocalizedString.h"

namespace ToolDeviceTexts {

namespace {

std::string text(const char* name, const char* english) {
  // For example, the key becomes "ToolDeviceTexts.kText_NotADeviceName", and the English text is
  // the default when no translation exists.
  return Localization::GetLocalizedString(std::string("ToolDeviceTexts.") + name, english);
}

std::string named(const char* name, const char* english, const std::string& device) {
  // The device name is the only placeholder value, so it is what replaces %1.
  return Localization::FillPlaceholders(text(name, english), {device});
}

}  // namespace

std::string kText_NotADeviceName() {
  return text("kText_NotADeviceName", "This is not a device name that can be scanned.");
}
std::string kText_NoLongerAttached(const std::string& device) {
  return named("kText_NoLongerAttached",
               "The device %1 is no longer attached. Connect it again, then start over.", device);
}
std::string kText_UnusualNodePath(const std::string& device) {
  return named("kText_UnusualNodePath",
               "The device %1 cannot be given to the scanning tools: its device path holds "
               "unusual characters.",
               device);
}

}  // namespace ToolDeviceTexts
