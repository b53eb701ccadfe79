/*
 * Asks the I/O registry, by running ioreg, for a medium's name or a disk's serial, once
 * QuotedDeviceName accepts the device name. The serial is parsed in-process by walking the listing
 * one object at a time.
 */
#include "devices/RegistryQueries.h"

#include "devices/DeviceCommands.h"
#include "base/Text.h"

namespace gDriveFunctions {

std::string gDrive_IORegName(std::string_view bsdName) {
  const auto quoted = QuotedDeviceName(bsdName);
  if (!quoted) return "";
  // The pipeline keeps the lines near the BSD Name match that contain "<class"; the name is then
  // cut from the first object header among them.
  const std::string output = RunCommand("ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"" +
                                        *quoted + "\\\" -B 20 | grep \\|\\ { -B 1 | grep \\<class");
  const size_t start = output.find("+-o ");
  if (start == std::string::npos) return "";
  const size_t end = tovrin::findNoCase(output, "<class ", start);
  // The text between "+-o " and "<class ", trimmed: "+-o X Media  <class IOMedia" gives "X Media".
  return tovrin::Trim(std::string_view(output).substr(
      start + 4, end == std::string::npos ? std::string::npos : end - start - 4));
}

std::string SerialOfDisk(std::string_view ioregText, std::string_view bsdName,
                         std::string_view serialKey) {
  const std::string nameProperty = "\"BSD Name\" = \"" + std::string(bsdName) + "\"";
  const std::string serialProperty = "\"" + std::string(serialKey) + "\" = ";
  bool isTheDisk = false;
  std::string serial;
  for (const std::string& line : tovrin::Split(ioregText, kLineEnd)) {
    // A new object header ends the search once the disk has been seen; otherwise it drops any
    // serial that belonged to the previous object.
    if (line.find("+-o ") != std::string::npos) {  // the next object begins
      if (isTheDisk) break;
      serial.clear();
    } else if (line.find(nameProperty) != std::string::npos) {
      isTheDisk = true;
    } else if (line.find(serialProperty) != std::string::npos) {
      // The fourth quote-delimited field: in "device serial" = "ABC" it is ABC.
      serial = tovrin::Trim(tovrin::NthField(line, "\"", 4));
    }
  }
  return isTheDisk ? serial : "";
}

std::string gDrive_IORegSerial(std::string_view bsdName) {
  if (!QuotedDeviceName(bsdName)) return "";
  const auto serialFrom = [&](const char* registryClass, const char* serialKey) {
    return SerialOfDisk(RunCommand(std::string("ioreg -c ") + registryClass), bsdName, serialKey);
  };
  const std::string serial = serialFrom("ATADeviceNub", "device serial");
  // The AHCI listing is run only when the ATA one yields no serial.
  return serial.empty() ? serialFrom("AppleAHCIDiskDriver", "Serial Number") : serial;
}

}  // namespace gDriveFunctions
