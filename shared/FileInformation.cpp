/*
 * Draws the information panel for a file, folder or mounted volume, and builds the plain-text
 * property note. FS_DrawData takes its icon from iconOf (the cached theme icon, or else the
 * program's own pictures) and its text from FS_InformationTexts. For a volume root it adds
 * FS_VolumeLine and FS_DrawUsageBar. Volume space comes from spaceOf, whose single static
 * BoundedProbes is shared by every panel, so a slow device is read off the GUI thread and the
 * panel is repainted later through a queued call. Str_NoteFile works on its own from lstat, the
 * first 32 bytes and their CRC-32.
 */
#include "shared/FileInformation.h"

#include <pwd.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <tuple>

#include "base/Crc32.h"
#include "base/MadeOnce.h"
#include "base/Text.h"
#include "framework/ThemeIcon.h"
#include "platform/BlockDevices.h"
#include "base/BoundedProbes.h"
#include "shared/LanguageStrings.h"
#include "base/LocalizedString.h"
#include "shared/MountedVolumes.h"
#include "shared/PictureHelpers.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"

namespace L = gVarnholtLanguageStrings;
namespace g = gVarnholtGlobals1;

namespace {

// Pixels and mask are made from the same image, so their sizes and shapes match.
struct ThemePictures {
  fw::PicturePtr pixels;
  fw::PicturePtr mask;
};

// The desktop theme's icon for the item's type, as pixels and mask. Made
// once for each theme, type and size: a panel draws it at every paint, and
// pictures made anew would be composed and reflected anew as well.
std::optional<ThemePictures> themeIcon(const fw::FolderItem& item, int size) {
  // Only the picture making is cached; the MIME type is looked up again from the path on every
  // call.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(item.POSIXPath()));
  using Key = std::tuple<QString, QString, int>;
  // The cache is static, so it is shared by every caller for the whole run. The theme name is part
  // of the key, so switching themes makes new entries rather than reusing old pictures.
  static MadeOnce<Key, std::optional<ThemePictures>> made(256);
  return made.get(Key{QIcon::themeName(), type.name(), size},
                  [&type, size]() -> std::optional<ThemePictures> {
                    // The type's own icon comes first; the generic one is the fallback (for
                    // example a general text icon for a specific text type). The result is null
                    // when the theme has neither.
                    const QIcon icon =
                        QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
                    if (icon.isNull()) return std::nullopt;
                    const QImage image =
                        icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
                    if (image.isNull()) return std::nullopt;
                    return ThemePictures{fw::IconPixels(image), fw::IconMask(image)};
                  });
}

fw::PicturePtr iconOf(const g::MaybeItem& item, int size, bool mask) {
  // A missing item, or one no longer on disk, gives nullptr for both the image and the mask.
  if (!item || !item->Exists()) return nullptr;
  if (const auto icon = themeIcon(*item, size)) return mask ? icon->mask : icon->pixels;
  const QString name = item->Directory() ? "iconfolder" : "icondocument";
  // The mask is found by appending "mask", e.g. "iconfoldermask".
  return fw::PictureStore::get(mask ? name + "mask" : name);
}

QDateTime dateTimeOf(const std::optional<fw::FolderItem::Date>& date) {
  // An absent date gives an invalid QDateTime, which dateText and timeText turn into "".
  if (!date) return {};
  // The clock's duration is converted to milliseconds, which is the unit fromMSecsSinceEpoch
  // expects.
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count());
}

std::string dateText(const QDateTime& when, QLocale::FormatType format) {
  return when.isValid() ? QLocale().toString(when.date(), format).toStdString() : std::string();
}

std::string timeText(const QDateTime& when) {
  return when.isValid() ? QLocale().toString(when.time(), QLocale::LongFormat).toStdString()
                        : std::string();
}

// A file system that keeps no date (some FUSE ones) reports the epoch.
bool isKnown(const std::optional<fw::FolderItem::Date>& date) {
  // Requiring a count above zero also drops dates before the epoch. The epoch itself, 0, counts as
  // unknown.
  return date && date->time_since_epoch().count() > 0;
}

std::string shortDateAndTime(const std::optional<fw::FolderItem::Date>& date) {
  const QDateTime when = dateTimeOf(date);
  // An unknown date yields just " ", so callers check isKnown first.
  return dateText(when, QLocale::ShortFormat) + " " + timeText(when);
}

uint64_t entryCount(const fw::FolderItem& folder) {
  std::error_code error;
  uint64_t count = 0;
  // Counting stops at the first error, so an unreadable folder gives 0 or the entries read up to
  // that point. The "." and ".." entries are never counted.
  for (std::filesystem::directory_iterator entry(folder.Path(), error), end; !error && entry != end;
       entry.increment(error))
    ++count;
  return count;
}

// The file's first bytes, or "" when it cannot be read.
std::string header(const fw::FolderItem& item, size_t count) {
  if (item.Directory()) return {};
  std::ifstream in(item.Path(), std::ios::binary);
  // The buffer is allocated at full size and then cut down to what was actually read. A 10-byte
  // file asked for 32 gives 10 bytes; a file that cannot be opened reads 0 bytes and gives "".
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

std::string hex(uint64_t value) {
  char text[24];
  // Uppercase hex without leading zeros, e.g. 255 gives "FF". 24 characters are enough for 16 hex
  // digits.
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string ownerName(uid_t uid) {
  const passwd* user = getpwuid(uid);
  // A uid with no passwd entry is shown as its number, e.g. "1001".
  return user ? user->pw_name : std::to_string(uid);
}

// The volume's space as its file system reports it, and the size of the
// device it is mounted from. The kernel counts the free space of a FAT16
// volume by reading its table the first time it is asked.
VarnholtGlobals_FileSystem1::VolumeSpace readSpace(const std::string& root) {
  // Without a device name no lookup is made, and deviceSize stays 0.
  const std::string device = g::VolumeBsdName(root);
  const std::optional<platform::BlockDevice> found =
      device.empty() ? std::nullopt
                     : platform::FindByBsdName(platform::SystemPaths::FromEnvironment(), device);
  const fw::FolderItem item(root);
  // The values are in the order of VolumeSpace's fields: reportedTotal, free, deviceSize.
  return {g::FS_GetTotalSpace(item), g::FS_GetFreeSpace(item), found ? found->sizeBytes : 0};
}

using SpaceProbes = tovrin::BoundedProbes<VarnholtGlobals_FileSystem1::VolumeSpace>;
// firstTime is also used in spaceOf to time the repaint after the first wait.
constexpr SpaceProbes::Waits kSpaceWaits{std::chrono::milliseconds(50),
                                         std::chrono::milliseconds(500),
                                         std::chrono::milliseconds(1000)};

// Has the panel repainted on the GUI thread; nothing without a panel.
std::function<void()> repaintOf(QWidget* panel) {
  // An empty function means the probe has no one to notify.
  if (!panel) return {};
  // The QPointer skips a panel destroyed before the read finishes. The update is posted with a
  // queued connection to the application object, so a callback raised on the probe's thread still
  // paints on the GUI thread.
  return [panel = QPointer<QWidget>(panel)] {
    // With no application instance there is nowhere to post the update, so nothing happens.
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          application, [panel] { if (panel) panel->update(); }, Qt::QueuedConnection);
  };
}

// The space as known now, read on a thread of its own: painting never waits
// for a device busy with another run's reads. Until the first answer the
// volume is awaited, and past the wait for it, it does not answer; the
// last answer stands meanwhile. The panel is repainted when the device
// answers, and when the wait for a first answer is over.
VarnholtGlobals_FileSystem1::VolumeSpace spaceOf(const fw::FolderItem& root, QWidget* panel) {
  // Static, so one set of probes serves every volume and every panel for the whole run.
  static SpaceProbes probes(readSpace, kSpaceWaits);
  const SpaceProbes::Result probed =
      probes.Look(root.Path(), root.Path(), panel, repaintOf(panel));
  VarnholtGlobals_FileSystem1::VolumeSpace space = probed.answer;
  // Pending means awaited and None means not answered. Any other source counts as answered. For
  // example, None gives answered false and awaited false, which FS_VolumeLine shows as "not
  // answering".
  space.awaited = probed.source == tovrin::ProbeSource::Pending;
  space.answered = probed.source != tovrin::ProbeSource::None && !space.awaited;
  // While the first answer is still awaited, a repaint is scheduled after firstTime. That paint
  // asks again and can switch the text to "not answering". The timer is tied to the panel, so it
  // is dropped if the panel is destroyed.
  if (space.awaited && panel)
    QTimer::singleShot(kSpaceWaits.firstTime, panel, [panel] { panel->update(); });
  return space;
}

// A name starting with a dot counts as hidden; FS_DrawData draws such items in grey.
bool isHidden(const fw::FolderItem& item) { return item.Name().starts_with("."); }

bool isBundle(const fw::FolderItem& item) {
  const std::string name = item.Name();
  // The comparison ignores case, so "Tool.APP" counts as a bundle.
  return name.size() >= 4 && tovrin::eqNoCase(name.substr(name.size() - 4), ".app");
}

// A usage-bar piece: the colour piece through the mask piece, or nothing
// when either picture is missing.
std::optional<fw::Picture> barPiece(const char* maskName, const char* colourName) {
  const fw::PicturePtr mask = fw::PictureStore::get(maskName);
  const fw::PicturePtr colour = fw::PictureStore::get(colourName);
  if (!mask || !colour) return std::nullopt;
  // The piece takes the colour picture's size. The mask goes into its mask channel and the colour
  // into its pixels.
  fw::Picture piece(colour->Width(), colour->Height());
  piece.maskGraphics().DrawPicture(*mask, 0, 0);
  piece.graphics().DrawPicture(*colour, 0, 0);
  return piece;
}

}  // namespace

namespace VarnholtGlobals_FileSystem1 {

// Worked example: total 1000 and free 250 give floor(750*100/1000) = 75. A graphics width of 229
// gives barWidth 100, so filled is 75. Free above total makes the percentage negative, and it is
// clamped to 0. floor keeps 99.9% at 99, so the right cap stays grey until the volume is
// completely full.
void FS_DrawUsageBar(fw::Graphics& g, uint64_t total, double free, int top) {
  constexpr int kHeight = 20, kStart = 104;
  // An empty or unreadable volume shows as unused.
  const double percent =
      total > 0 ? std::floor((static_cast<double>(total) - free) * 100 / static_cast<double>(total))
                : 0;
  const double used = std::clamp(percent, 0.0, 100.0);
  // A graphics width of 129 or less gives barWidth 0, so only the caps are drawn.
  const int barWidth = std::max(0, g.Width() - 129);
  // Truncated to whole pixels.
  const int filled = static_cast<int>(barWidth * used / 100);
  if (auto left = barPiece("graphmaskleft", used != 0 ? "graphgreenleft" : "graphgreyleft"))
    g.DrawPicture(*left, 74, top);
  if (auto right = barPiece("graphmaskright", used < 100 ? "graphgreyright" : "graphgreenright"))
    g.DrawPicture(*right, barWidth + kStart, top);
  if (auto usedPart = barPiece("graphmaskcenter", "graphgreencenter"))
    g.DrawPicture(*usedPart, kStart, top, filled, kHeight, 0, 0, usedPart->Width(),
                  usedPart->Height());
  if (auto freePart = barPiece("graphmaskcenter", "graphgreycenter"))
    g.DrawPicture(*freePart, kStart + filled, top, barWidth - filled, kHeight, 0, 0,
                  freePart->Width(), freePart->Height());
}

fw::PicturePtr FS_GetIconImage(const g::MaybeItem& item, int size) {
  return iconOf(item, size, false);
}

fw::PicturePtr FS_GetIconMask(const g::MaybeItem& item, int size) {
  return iconOf(item, size, true);
}

std::string kText_NotKnown() {
  return Localization::GetLocalizedString("VarnholtGlobals_FileSystem1.kText_NotKnown",
                                          "not known");
}

std::string kText_NotKnownYet() {
  return Localization::GetLocalizedString("VarnholtGlobals_FileSystem1.kText_NotKnownYet",
                                          "not known yet");
}

std::string kText_VolumeNotAnswering() {
  return Localization::GetLocalizedString("VarnholtGlobals_FileSystem1.kText_VolumeNotAnswering",
                                          "not answering (busy or failing)");
}

std::string FS_VolumeLine(const VolumeSpace& space) {
  // A total of 0 from the file system falls back to the device size, e.g. a FUSE volume on a known
  // device still shows a total.
  const uint64_t total = space.reportedTotal > 0 ? space.reportedTotal : space.deviceSize;
  const auto bytes = [](double count) { return g::Str_FormatByteCount(count); };
  // Chooses "not known yet" while the device's answer is awaited.
  const std::string notKnown = space.awaited ? kText_NotKnownYet() : kText_NotKnown();
  return L::kCaption_TotalSize() + g::space +
         (total > 0 ? bytes(static_cast<double>(total)) : notKnown) + g::colon +
         L::kCaption_FreeSpace() + g::colon +
         (space.reportedTotal > 0 ? bytes(space.free)
          : space.answered || space.awaited ? notKnown
                                            : kText_VolumeNotAnswering());
}

// The result is thrown away; the call only starts the probe early, so the first paint may find the
// answer already there.
void FS_ReadVolumeSpace(const fw::FolderItem& volume, QWidget* panel) { spaceOf(volume, panel); }

InformationTexts FS_InformationTexts(const fw::FolderItem& item, int others, QWidget* panel) {
  InformationTexts texts;
  // The item counts as a volume only when it is itself the root of its kept mount, not merely a
  // folder on one.
  const bool volume = g::FS_GetKeptRoot(item)->Path() == item.Path();
  const std::string andOthers =
      others > 0 ? L::kText_AndXXXOthers(static_cast<int64_t>(others)) : "";
  std::string first = item.Name();
  if (volume) {  // its sizes stand on its own line below
    if (!andOthers.empty()) first += " " + andOthers;
  } else if (item.Directory()) {
    // For a folder the second part is its entry count in parentheses, e.g. "(1,204)", not a byte
    // size.
    first += " " + andOthers + g::colon + L::kCaption_TotalSize() + " (" +
             g::Str_Num(static_cast<double>(entryCount(item)), ",#") + ")";
  } else {
    first += " " + andOthers + g::colon + L::kCaption_TotalSize() + " " +
             g::Str_FormatByteCount(static_cast<double>(item.Length()));
  }
  texts.lines.push_back(first);
  std::string dates;
  // Creation date first, then modification, joined by the colon. Unknown dates are skipped, and
  // when both are unknown no date line is added.
  for (const auto& date : {item.CreationDate(), item.ModificationDate()})
    if (isKnown(date)) dates += (dates.empty() ? "" : g::colon) + shortDateAndTime(date);
  if (!dates.empty()) texts.lines.push_back(dates);
  texts.lines.push_back(item.POSIXPath());
  if (volume) {
    // Passing the panel lets the probe repaint it once the device answers.
    texts.volume = spaceOf(item, panel);
    texts.volumeLine = FS_VolumeLine(*texts.volume);
  }
  return texts;
}

void FS_DrawData(const g::MaybeItem& item, fw::Graphics& g, int others, QWidget* panel) {
  if (!item || !item->Exists()) return;
  g.setForeColor(isHidden(*item) ? QColor(128, 128, 128) : QColor(0, 0, 0));
  const fw::PicturePtr icon = FS_GetIconImage(item, 128), mask = FS_GetIconMask(item, 128);
  g::Graphics_DrawReflectedIcon(&g, icon.get(), mask.get(), 5, 5, 128, 128);
  g.setTextFont("SmallSystem");
  g.setTextSize(0);

  const InformationTexts texts = FS_InformationTexts(*item, others, panel);
  std::string text;
  // The lines are joined with cr so that one DrawString at (86, 20) draws each on its own row.
  for (const std::string& line : texts.lines) text += line + g::cr;
  g.DrawString(text, 86, 20);
  // What follows starts below the last line, however tall the desktop's font.
  const int below = 20 + static_cast<int>(texts.lines.size()) * g.TextHeight();
  const int secondBaseline = std::max(70, below);

  if (isBundle(*item)) g.DrawString(g::FS_GetAppVersion(*item), 86, secondBaseline, g.Width() - 70);

  if (!texts.volume) return;
  g.DrawString(texts.volumeLine, 86, secondBaseline);
  // The bar sits 10 below the size line. It uses the reported total, so a volume known only by its
  // device size shows as unused.
  FS_DrawUsageBar(g, texts.volume->reportedTotal, texts.volume->free, secondBaseline + 10);
}

}  // namespace VarnholtGlobals_FileSystem1

namespace gVarnholtGlobals1 {

// The note begins with cr and ends with an extra cr, which gives the empty first and last lines.
std::string Str_NoteFile(const fw::FolderItem& item) {
  std::string note = cr;
  auto line = [&](const std::string& caption, const std::string& value) {
    note += caption + colon + value + cr;
  };
  const QDateTime created = dateTimeOf(item.CreationDate()),
                  modified = dateTimeOf(item.ModificationDate());
  const std::string firstBytes = header(item, 32);
  const uint32_t crc = CRC_32OfStrMBS(firstBytes);  // 0 for no bytes
  struct stat status {};
  // lstat does not follow links, so the owner and permissions describe a link itself. If lstat
  // fails, the owner is "" and the permissions are "0".
  const bool known = lstat(item.Path().c_str(), &status) == 0;

  line(L::kCaption_Name(), item.Name());
  line(L::kCaption_CreationDate(),
       dateText(created, QLocale::LongFormat) + colon + timeText(created));
  line(L::kCaption_ModificationDate(),
       dateText(modified, QLocale::LongFormat) + colon + timeText(modified));
  line(L::kCaption_Header(), firstBytes);
  // Zero-padded to 8 digits: "00000000" + "FF" keeps its right 8 characters, "000000FF".
  line(L::kCaption_CRC(), tovrin::Right("00000000" + hex(crc), 8));
  if (item.Directory()) {
    line(L::kCaption_Count(), Str_Num(entryCount(item)));
  } else {
    line(L::kCaption_DataSize(), Str_Num(item.Length()));
    line(L::kCaption_ResourceSize(), Str_Num(uint64_t{0}));  // no resource forks here
  }
  line(L::kCaption_Owner(), known ? ownerName(status.st_uid) : std::string());
  line(L::kCaption_MacCreator(), "????");
  line(L::kCaption_MacType(), "????");
  line(L::kCaption_AbsolutePath(), item.POSIXPath());
  line(L::kCaption_UID(), Str_Num(static_cast<uint64_t>(FS_UserID(item))));
  line(L::kCaption_GUID(), Str_Num(static_cast<uint64_t>(FS_GroupID(item))));
  char permissions[16];
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
  // e.g. a regular file with mode 0644 prints "644".
  std::snprintf(permissions, sizeof permissions, "%o", known ? status.st_mode & 07777 : 0u);
  line(L::kCaption_Permissions(), permissions);
  // The flag sum is printed in hex, e.g. a hidden link gives 16384 + 32768 = 49152, "C000".
  line(L::kCaption_FinderFlags(), hex(static_cast<uint64_t>(FS_FinderFlags(item))));
  return note + cr;
}

}  // namespace gVarnholtGlobals1
