// Describing one file, folder or mounted volume to the user: its icon, an
// information panel, and a text that lists its properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "shared/FileSystemHelpers.h"

class QWidget;

namespace VarnholtGlobals_FileSystem1 {

// The item's icon from the desktop's icon theme, `size` pixels wide, or
// (without one) the program's "iconfolder" / "icondocument" at their own
// size; nullptr for a missing item. The mask goes with it ("...mask").
fw::PicturePtr FS_GetIconImage(const gVarnholtGlobals1::MaybeItem& item, int size);
fw::PicturePtr FS_GetIconMask(const gVarnholtGlobals1::MaybeItem& item, int size);

// The information panel: the icon with its reflection at (5, 5); at (86, 20)
// the lines of FS_InformationTexts; below them (at 70, or lower where a tall
// font needs it) a bundle's version, and for a volume its size line over a
// usage bar. Grey for hidden items. Nothing for a missing item.
// A volume's space is read on a thread of its own, and painting never waits
// for it: until its device answers, the panel says so. The `panel` given is
// repainted once the device answers (and once the wait for a first answer is
// over, when the panel says the device does not answer).
void FS_DrawData(const gVarnholtGlobals1::MaybeItem& item, fw::Graphics& g, int others,
                 QWidget* panel = nullptr);

// A volume's space as its file system reports it (some FUSE ones report a
// total of 0, and then nothing of their use), and the size of the device it
// is mounted from (0 when not known). Awaited: its device has not answered
// yet, and the wait for it is not over. Not answered: past that wait, its
// device, busy or failing, has not answered yet.
struct VolumeSpace {
  uint64_t reportedTotal = 0;
  double free = 0;
  uint64_t deviceSize = 0;
  bool answered = true;
  bool awaited = false;
};

// Starts reading a volume's space for the panel that will show it (as its
// window is built), so that the facts may be in by its first paint.
void FS_ReadVolumeSpace(const fw::FolderItem& volume, QWidget* panel);

// The panel's texts. Lines: the name (with "- And N Others" when `others`
// is above 0) and, but for a volume, the size or a folder's item count; the
// creation and modification dates that are known (a file system that keeps
// none reports the epoch); the path. For a volume, its space and size line.
struct InformationTexts {
  std::vector<std::string> lines;
  std::optional<VolumeSpace> volume;  // nullopt for an item that is no volume
  std::string volumeLine;             // "" for an item that is no volume
};
// A volume root is told from the mount table as last read (FS_GetKeptRoot).
InformationTexts FS_InformationTexts(const fw::FolderItem& item, int others,
                                     QWidget* panel = nullptr);

// "Total Size 30.5 MB : Free Space : 12.0 MB"; the device's size where the
// volume reports none, "not known" for what neither tells ("not known yet"
// while the device's answer is awaited), and "not answering" for the free
// space of a volume whose device has not answered.
std::string FS_VolumeLine(const VolumeSpace& space);
std::string kText_NotKnown();

// The panel's usage bar, 20 high from `top`, from x = 74 (caps 30 wide): the
// used part green, the rest grey. A total of 0 shows as unused, and a panel
// too narrow for the bar draws only its caps.
void FS_DrawUsageBar(fw::Graphics& g, uint64_t total, double free, int top = 80);

}  // namespace VarnholtGlobals_FileSystem1

namespace gVarnholtGlobals1 {

// One "caption : value" line per property of the item, between an empty
// first and last line: name, dates, the first 32 bytes and their CRC-32,
// item count (folders) or data and resource size (files), owner, type and
// creator, path, user and group IDs, permissions and flags.
std::string Str_NoteFile(const fw::FolderItem& item);

}  // namespace gVarnholtGlobals1
