#include "devices/RegistryQueries.h"

#include <algorithm>
#include <vector>

#include "devices/DeviceCommands.h"
#include "framework/Text.h"

namespace gDriveFunctions {

std::string gDrive_IORegName(std::string_view bsdName) {
  const auto quoted = QuotedDeviceName(bsdName);
  if (!quoted) return "";
  const std::string output = RunCommand("ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"" + *quoted +
                                        "\\\" -B 20 | grep \\|\\ { -B 1 | grep \\<class");
  const size_t start = output.find("+-o ");
  if (start == std::string::npos) return "";
  const size_t end = fw::findNoCase(output, "<class ", start);
  return fw::Trim(std::string_view(output).substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4));
}

std::string LinesNear(std::string_view text, std::string_view needle, int before, int after, std::string_view keep) {
  const std::vector<std::string> lines = fw::Split(text, kLineEnd);
  const int count = static_cast<int>(lines.size());
  std::vector<bool> near(count, false);
  for (int i = 0; i < count; ++i)
    if (lines[i].find(needle) != std::string::npos)
      for (int j = std::max(0, i - before); j <= std::min(count - 1, i + after); ++j) near[j] = true;
  std::vector<std::string> kept;
  for (int i = 0; i < count; ++i)
    if (near[i] && lines[i].find(keep) != std::string::npos) kept.push_back(lines[i]);
  return fw::Join(kept, kLineEnd);
}

std::string gDrive_IORegSerial(std::string_view title) {
  if (title.empty()) return "";
  const auto serialFrom = [&](const char* registryClass, const char* serialKey) {
    const std::string lines = LinesNear(RunCommand(std::string("ioreg -c ") + registryClass), title, 10, 10, serialKey);
    return fw::Trim(fw::NthField(lines, "\"", 4));
  };
  const std::string serial = serialFrom("ATADeviceNub", "device serial");
  return serial.empty() ? serialFrom("AppleAHCIDiskDriver", "Serial Number") : serial;
}

}  // namespace gDriveFunctions
