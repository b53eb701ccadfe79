/*
 * Tests a partition's content string for HFS, by prefix or by the exact HFS+ GUID type, ignoring
 * case.
 */
#include "devices/HfsContent.h"

#include "base/Text.h"

namespace gDriveFunctions {

bool IsHfsContent(std::string_view content) {
  return tovrin::startsWithNoCase(content, "Apple_HFS") || tovrin::eqNoCase(content, kHfsPlusPartitionType);
}

}  // namespace gDriveFunctions
