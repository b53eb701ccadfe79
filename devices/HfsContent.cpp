#include "devices/HfsContent.h"

#include "base/Text.h"

namespace gDriveFunctions {

bool IsHfsContent(std::string_view content) {
  return fw::startsWithNoCase(content, "Apple_HFS") || fw::eqNoCase(content, kHfsPlusPartitionType);
}

}  // namespace gDriveFunctions
