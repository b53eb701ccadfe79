// Describing one file, folder or mounted volume to the user: its icon, an
// information panel, and a text that lists its properties.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "shared/FileSystemHelpers.h"

namespace VarnholtGlobals_FileSystem1 {

// The item's icon from the desktop's icon theme, `size` pixels wide, or
// (without one) the program's "iconfolder" / "icondocument" at their own
// size; nullptr for a missing item. The mask goes with it ("...mask").
fw::PicturePtr FS_GetIconImage(const gVarnholtGlobals1::MaybeItem& item, int size);
fw::PicturePtr FS_GetIconMask(const gVarnholtGlobals1::MaybeItem& item, int size);

// The information panel: the icon with its reflection at (5, 5); at (86, 20)
// the name (with "- And N Others" when `others` is above 0) and size or item
// count, the dates and the path; at (86, 70) a bundle's version, and for a
// volume its total and free space over a usage bar at y = 80. Grey for
// hidden items. Nothing for a missing item.
void FS_DrawData(const gVarnholtGlobals1::MaybeItem& item, fw::Graphics& g, int others);

// The panel's usage bar, 20 high at y = 80, from x = 74 (caps 30 wide): the
// used part green, the rest grey. A total of 0 shows as unused, and a panel
// too narrow for the bar draws only its caps.
void FS_DrawUsageBar(fw::Graphics& g, uint64_t total, double free);

}  // namespace VarnholtGlobals_FileSystem1

namespace gVarnholtGlobals1 {

// One "caption : value" line per property of the item, between an empty
// first and last line: name, dates, the first 32 bytes and their CRC-32,
// item count (folders) or data and resource size (files), owner, type and
// creator, path, user and group IDs, permissions and flags.
std::string Str_NoteFile(const fw::FolderItem& item);

}  // namespace gVarnholtGlobals1
