/*
 * Turns the raw `ls` node listing and `ioreg` property listing into pieces the drive-list builder
 * can read. CleanPropertyText flattens the property listing and marks each block's end with
 * kBullet, so it must run before PropertyBlocks, which splits only at those marks. BlockName,
 * IconFileName and MediaTextNames then pull single values out of one block or out of query output.
 */
#include "devices/RegistryText.h"

#include "devices/DeviceCommands.h"
#include "base/Text.h"

namespace gDriveFunctions {

namespace {

constexpr std::string_view kBullet = "\xE2\x80\xA2";

}  // namespace

std::vector<std::string> NodeListFields(std::string_view listing) {
  // Line ends become blanks before CollapseBlanks runs, so a blank, a line end and another blank
  // merge into one separator.
  const std::string text = CollapseBlanks(tovrin::ReplaceAllB(listing, kLineEnd, " "));
  if (text.empty()) return {};
  return tovrin::Split(text, " ");
}

std::string CleanPropertyText(std::string_view listing) {
  const std::string cr(kLineEnd);
  // Worked example: the line `| "BSD Name" = "disk1"` loses its bar, gets "=" without blanks, has
  // its blank-plus-quote and remaining quotes removed, and ends as `BSD Name=disk1`.
  std::string text = tovrin::ReplaceAllB(listing, "--" + cr, "");
  text = tovrin::ReplaceAllB(text, "|", "");
  text = tovrin::ReplaceAllB(text, " = ", "=");
  text = CollapseBlanks(std::move(text));
  text = tovrin::ReplaceAllB(text, " \"", "");
  text = tovrin::ReplaceAllB(text, " {" + cr, "");
  text = tovrin::ReplaceAllB(text, "\"", "");
  // Each block's closing " }" becomes the marker that PropertyBlocks splits at.
  return tovrin::ReplaceAllB(text, " }", kBullet);
}

std::vector<std::string> PropertyBlocks(std::string_view cleanedText) {
  if (cleanedText.empty()) return {};
  return tovrin::Split(cleanedText, kBullet);
}

std::string BlockName(std::string_view block) {
  constexpr std::string_view key = "BSD Name=";
  const size_t start = tovrin::findNoCase(block, key);
  if (start == std::string::npos) return "";
  const std::string_view rest = block.substr(start + key.size());
  // When there is no line end after the key, find gives npos and substr keeps the rest of the
  // block.
  return std::string(rest.substr(0, rest.find(kLineEnd)));
}

std::string IconFileName(std::string_view value) {
  std::string name = tovrin::ReplaceAllB(value, "\"", "");
  constexpr std::string_view key = "IOBundleResourceFile=";
  const size_t start = tovrin::findNoCase(name, key);
  name = start == std::string::npos ? "" : name.substr(start + key.size());
  // Worked example: "{A=x,IOBundleResourceFile=Removable.icns}" keeps "Removable.icns}" after the
  // key, then the text before "}", then the text before ",", giving "Removable.icns".
  return tovrin::NthField(tovrin::NthField(name, "}", 1), ",", 1);
}

bool MediaTextNames(std::string_view mediaText, std::string_view bsdName) {
  for (const std::string& line : tovrin::Split(mediaText, kLineEnd)) {
    const size_t equals = line.find('=');
    // Lines without "=" cannot name a device and are skipped.
    if (equals == std::string::npos) continue;
    // Worked example: ` "disk1"` after the "=" is trimmed to `"disk1"`, loses its quotes, and
    // compares equal to "disk1" only.
    const std::string value = tovrin::ReplaceAllB(tovrin::Trim(line.substr(equals + 1)), "\"", "");
    if (tovrin::eqNoCase(tovrin::Trim(value), bsdName)) return true;
  }
  return false;
}

}  // namespace gDriveFunctions
