#include "devices/RegistryText.h"

#include "devices/DeviceCommands.h"
#include "base/Text.h"

namespace gDriveFunctions {

namespace {

constexpr std::string_view kBullet = "\xE2\x80\xA2";

}  // namespace

std::vector<std::string> NodeListFields(std::string_view listing) {
  const std::string text = CollapseBlanks(fw::ReplaceAllB(listing, kLineEnd, " "));
  if (text.empty()) return {};
  return fw::Split(text, " ");
}

std::string CleanPropertyText(std::string_view listing) {
  const std::string cr(kLineEnd);
  std::string text = fw::ReplaceAllB(listing, "--" + cr, "");
  text = fw::ReplaceAllB(text, "|", "");
  text = fw::ReplaceAllB(text, " = ", "=");
  text = CollapseBlanks(std::move(text));
  text = fw::ReplaceAllB(text, " \"", "");
  text = fw::ReplaceAllB(text, " {" + cr, "");
  text = fw::ReplaceAllB(text, "\"", "");
  return fw::ReplaceAllB(text, " }", kBullet);
}

std::vector<std::string> PropertyBlocks(std::string_view cleanedText) {
  if (cleanedText.empty()) return {};
  return fw::Split(cleanedText, kBullet);
}

std::string BlockName(std::string_view block) {
  constexpr std::string_view key = "BSD Name=";
  const size_t start = fw::findNoCase(block, key);
  if (start == std::string::npos) return "";
  const std::string_view rest = block.substr(start + key.size());
  return std::string(rest.substr(0, rest.find(kLineEnd)));
}

std::string IconFileName(std::string_view value) {
  std::string name = fw::ReplaceAllB(value, "\"", "");
  constexpr std::string_view key = "IOBundleResourceFile=";
  const size_t start = fw::findNoCase(name, key);
  name = start == std::string::npos ? "" : name.substr(start + key.size());
  return fw::NthField(fw::NthField(name, "}", 1), ",", 1);
}

bool MediaTextNames(std::string_view mediaText, std::string_view bsdName) {
  for (const std::string& line : fw::Split(mediaText, kLineEnd)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string value = fw::ReplaceAllB(fw::Trim(line.substr(equals + 1)), "\"", "");
    if (fw::eqNoCase(fw::Trim(value), bsdName)) return true;
  }
  return false;
}

}  // namespace gDriveFunctions
