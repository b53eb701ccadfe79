/*
 * Works out a device's structure from its name text alone: counting and picking fields split at
 * "s" tells a whole disk from a partition and names the whole disk.
 */
#include "devices/DriveNames.h"

#include "base/Text.h"

namespace gDriveFunctions {

// "disk2" splits into "di" and "k2", which is two fields, while "disk2s1" gives three.
bool IsWholeDiskName(std::string_view bsdName) { return tovrin::CountFields(bsdName, "s") == 2; }

std::string DiskPartOf(std::string_view bsdName) {
  // For "disk2s1", Mid from position 5 gives "2s1", whose first field is "2".
  return "disk" + tovrin::NthField(tovrin::Mid(bsdName, 5), "s", 1);
}

std::string ParentOf(std::string_view bsdName) { return "dis" + tovrin::NthField(bsdName, "s", 2); }

bool IsDeviceOrItsPartition(std::string_view candidate, std::string_view bsdName) {
  if (bsdName.empty()) return false;
  if (tovrin::eqNoCase(candidate, bsdName)) return true;
  if (!IsWholeDiskName(bsdName) || candidate.size() < bsdName.size() + 2) return false;
  if (!tovrin::startsWithNoCase(candidate, bsdName) || tovrin::asciiLower(candidate[bsdName.size()]) != 's')
    return false;
  for (const char c : candidate.substr(bsdName.size() + 1))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace gDriveFunctions
