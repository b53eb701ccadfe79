// Whether a partition's content type says HFS.
#pragma once

#include <string_view>

namespace gDriveFunctions {

// The partition type of HFS+ in a GUID partition table.
inline constexpr std::string_view kHfsPlusPartitionType = "48465300-0000-11AA-AA11-00306543ECAC";

// True for a "Content" that begins with "Apple_HFS" (Apple_HFS, Apple_HFSX)
// or is the HFS+ GUID partition type; letter case is ignored.
bool IsHfsContent(std::string_view content);

}  // namespace gDriveFunctions
