/*
 * Draws a drive record in its four layouts and builds the information panel's texts, reading the
 * record's properties afresh at every call. Each drawing sets the text colour by mount state and
 * draws the record's icon from a shared cache keyed by its stored icon bytes. Text is laid out by
 * putting line ends before strings that are drawn at one origin. The constructor and
 * UpdateVolumeData fill in the mount properties from the volume found by the trimmed device name.
 * GetFormat answers from the partition hint before it asks the mounted volume.
 */
#include "devices/DriveRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "devices/DriveNames.h"
#include "devices/DriveTexts.h"
#include "devices/DriveVolume.h"
#include "devices/HfsContent.h"
#include "base/MadeOnce.h"
#include "framework/Picture.h"
#include "base/Text.h"
#include "plugins/PictureBytes.h"
#include "shared/LanguageStrings.h"
#include "shared/PictureHelpers.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"

namespace {

constexpr const char* kFont = "SmallSystem";

struct RecordIcon {
  fw::PicturePtr picture;
  fw::PicturePtr mask;
  std::shared_ptr<const fw::Picture> masked;  // the picture carrying its mask, to be drawn alone
};

// The record's icon and mask; the unmounted-disk picture when either is
// unusable; null pictures when that is missing too. Decoded and masked once
// for each icon's bytes: the lists draw every row's icon at each paint, and
// pictures made anew would be composed and reflected anew as well.
RecordIcon recordIcon(const gTypeValueClass& record) {
  using Key = std::pair<std::string, std::string>;
  static MadeOnce<Key, RecordIcon> made(64);  // far more than the devices one list shows
  // The key is the stored bytes themselves, so a record whose icon properties change maps to a new
  // entry instead of reusing an older picture.
  const Key key{record.GetProperty("IconImage"), record.GetProperty("IconImageMask")};
  return made.get(key, [&key] {
    RecordIcon icon{BinaryStringtoPictureMBS(key.first), BinaryStringtoPictureMBS(key.second), {}};
    // Both stock pictures replace both decoded ones, so a decoded picture is never paired with a
    // stock mask or the other way round.
    if (!icon.picture || !icon.mask)
      icon = {fw::PictureStore::get("UnMountedImage"), fw::PictureStore::get("ExternalMask"), {}};
    // An empty result leaves masked null, which callers take as nothing to draw.
    if (!icon.picture || !icon.mask) return RecordIcon{};
    // Masking works on a copy, which leaves icon.picture unmasked for the mergeMask-false case of
    // drawReflectedIcon.
    auto masked = std::make_shared<fw::Picture>(*icon.picture);
    masked->maskGraphics().DrawPicture(*icon.mask, 0, 0);
    icon.masked = std::move(masked);
    return icon;
  });
}

void drawReflectedIcon(fw::Graphics& g, const gTypeValueClass& record, bool mergeMask, int left,
                       int top, int size) {
  const RecordIcon icon = recordIcon(record);
  // A null masked means no usable picture at all, so nothing is drawn.
  if (!icon.masked) return;
  // With mergeMask the picture that already carries its mask is passed; the mask itself goes along
  // in both cases.
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g,
                                                mergeMask ? icon.masked.get() : icon.picture.get(),
                                                icon.mask.get(), left, top, size, size);
}

// One of the tree's branch pictures with its mask, at (12, 0).
void drawBranch(fw::Graphics& g, const char* name) {
  const fw::PicturePtr image = fw::PictureStore::get(name);
  // The mask is found by suffix: "treetop" pairs with "treetopmask". Nothing is drawn when either
  // picture is missing.
  const fw::PicturePtr mask = fw::PictureStore::get(QString(name) + "mask");
  if (image && mask) g.DrawPicture(gVarnholtGlobals1::Graphics_GetPicture(*image, *mask), 12, 0);
}

// The text drawn on line `line` of a multi-line text: that many line ends first.
std::string onLine(int line, std::string_view text) {
  // Example: onLine(2, "x") gives two line ends and then "x", so it is drawn two lines below y
  // although it has the same origin.
  std::string lines;
  for (int i = 0; i < line; ++i) lines += gVarnholtGlobals1::cr;
  return lines + std::string(text);
}

void drawLine(fw::Graphics& g, int line, std::string_view text, double x, double y,
              double wrapWidth = 0) {
  // Empty text draws nothing, not even its line ends.
  if (!text.empty()) g.DrawString(onLine(line, text), x, y, wrapWidth);
}

void setPlainText(fw::Graphics& g) {
  g.setTextSize(0);
  g.setTextFont(kFont);
  g.setBold(false);
}

// A bold label ("Device - ") at (x, y); returns its width measured plain.
double drawLabel(fw::Graphics& g, const std::string& caption, double x, double y) {
  const std::string label = caption + " - ";
  // The width is measured before bold is set; callers add 5 or 6 pixels to it before placing the
  // headline.
  const double width = g.StringWidth(label);
  g.setBold(true);
  g.DrawString(label, x, y);
  g.setBold(false);
  return width;
}

}  // namespace

gDriveTypeValuePtr AsDriveRecord(const gTypeValuePtr& record) {
  // Null for a null pointer as well as for a record of another class.
  return std::dynamic_pointer_cast<gDriveTypeValueClass>(record);
}

void gDriveTypeValueClass::Constructor(std::string_view bsdName) {
  // All lookups, here and later, use the trimmed name: " disk2s1 " becomes "disk2s1".
  name = tovrin::Trim(bsdName);
  if (const auto volume = gVarnholtGlobals1::FS_FindVolume(name))
    gDriveFunctions::StoreVolumeIdentity(*this, *volume);
  else
    SetProperty("Mounted", "false");
}

bool gDriveTypeValueClass::isWholeDisk() const { return gDriveFunctions::IsWholeDiskName(name); }

bool gDriveTypeValueClass::isMounted() const {
  // Case is ignored; any other value, empty included, counts as unmounted.
  return tovrin::eqNoCase(GetProperty("Mounted"), "true");
}

void gDriveTypeValueClass::setTextColour(fw::Graphics& g, bool blackWhenWholeDisk) const {
  // Mounted rows are always black. Unmounted whole disks are black only when asked, which every
  // caller here does except the partition row, so unmounted partitions stay grey.
  const bool black = isMounted() || (blackWhenWholeDisk && isWholeDisk());
  g.setForeColor(black ? QColor(0, 0, 0) : QColor(128, 128, 128));
}

std::vector<std::string> gDriveTypeValueClass::PanelLines() const {
  // Six slots, so index 5 always exists for the S.M.A.R.T. test in DrawData; slot 0 is never
  // filled.
  std::vector<std::string> lines(6);
  // Line 1 names the device as the user knows it: its mounted volumes, else
  // its volume's label, else the file of a disk image.
  std::string& names = lines[1];
  names = gDriveFunctions::MountedVolumeNames(name, gVarnholtGlobals1::KeptMountedVolumes());
  // A whole disk skips its own DisplayName and falls through to the volume label or the image
  // file.
  if (names.empty() && !isWholeDisk()) names = GetProperty("DisplayName");
  if (names.empty()) names = GetProperty(gDriveFunctions::kVolumeLabelKey);
  if (names.empty()) names = gDriveFunctions::ImageFileName(*this);
  if (!name.empty()) lines[2] = gDriveFunctions::ShownNode(*this);

  if (!GetProperty("Size").empty())
    lines[3] = gVarnholtLanguageStrings::kCaption_TotalSize() + " " +
               gDriveFunctions::ByteCountText(*this, "Size");
  const std::string percentage = GetProperty("Percentage");
  // For a partition, a Percentage such as "42%" is appended after a space; with no Size the line
  // holds only " 42%".
  if (!isWholeDisk() && !percentage.empty()) lines[3] += " " + percentage;
  lines[4] = GetProperty("Drive Title");
  if (const std::string image = GetProperty(gDriveFunctions::kImageFileKey); !image.empty())
    lines[4] += (lines[4].empty() ? "" : " - ") + image;
  if (const std::string smart = GetProperty("SMART Status"); !smart.empty())
    lines[5] = gVarnholtLanguageStrings::kCaption_SMART() + " " + smart;
  return lines;
}

void gDriveTypeValueClass::DrawData(fw::Graphics& g) {
  setTextColour(g, true);
  g.setTextSize(0);
  g.setTextFont(kFont);
  // The 128-pixel icon at (8, 8), with its mask merged.
  drawReflectedIcon(g, *this, true, 8, 8, 128);
  const std::vector<std::string> lines = PanelLines();
  // Five lines fit when the first baseline moves up (the S.M.A.R.T. line is there).
  const double y = lines[5].empty() ? 12 : 7;
  // Starting at 1, each text is drawn at the same origin with its index in line ends before it, so
  // line n lands n lines below y.
  for (size_t line = 1; line < lines.size(); ++line)
    drawLine(g, static_cast<int>(line), lines[line], 86, y);
}

void gDriveTypeValueClass::DrawIcon(int x, int y, int width, int height, fw::Graphics& g) {
  // The whole masked picture is scaled into the given rectangle; nothing is drawn without an icon.
  if (const auto icon = recordIcon(*this).masked)
    g.DrawPicture(*icon, x, y, width, height, 0, 0, icon->Width(), icon->Height());
}

void gDriveTypeValueClass::DrawDataSmallDrive(fw::Graphics& g, bool tree) {
  // The top branch is drawn only in tree mode, and only for an unmounted record.
  if (tree && !isMounted()) drawBranch(g, "treetop");
  setTextColour(g, true);
  drawReflectedIcon(g, *this, false, 8, 4, 64);
  setPlainText(g);

  const gDriveFunctions::RowTexts texts = TextsOfRow(*this, gDriveFunctions::RowKind::Disk);
  // The detail goes on the second line, wrapped to the row width less the 50-pixel indent; the
  // label and the headline share the first line.
  drawLine(g, 1, texts.details.at(0), 50, 12, g.Width() - 50);
  const double labelWidth = drawLabel(g, texts.label, 50, 12);
  // The headline starts 5 pixels after the label and wraps within the rest of the row.
  g.DrawString(texts.headline, 55 + labelWidth, 12, g.Width() - (55 + labelWidth));
}

void gDriveTypeValueClass::UpdateVolumeData() {
  const auto volume = gVarnholtGlobals1::FS_FindVolume(name);
  // Without a volume only Mounted changes; the stored usage and display name stay as they were.
  if (!volume) {
    SetProperty("Mounted", "false");
    return;
  }
  // Identity comes first, then usage, which runs df on the volume.
  gDriveFunctions::StoreVolumeIdentity(*this, *volume);
  gDriveFunctions::StoreVolumeUsage(*this, *volume);
}

void gDriveTypeValueClass::DrawDataSmall(fw::Graphics& g) {
  setTextColour(g, true);
  if (const auto icon = recordIcon(*this).masked)
    g.DrawPicture(*icon, 8, 8, 32, 32, 0, 0, 128, 128);
  setPlainText(g);
  const gDriveFunctions::RowTexts texts = TextsOfRow(*this, gDriveFunctions::RowKind::Mounted);
  drawLine(g, 1, texts.details.at(0), 50, 20);
  g.setBold(true);
  drawLine(g, 0, texts.headline, 50, 20);
  g.setBold(false);
}

void gDriveTypeValueClass::DrawDataSmallVolume(fw::Graphics& g, int32_t tree) {
  // 0 draws the bottom branch, 1 the middle one, and any other value none.
  if (tree == 0) drawBranch(g, "treebottom");
  if (tree == 1) drawBranch(g, "treemid");
  setTextColour(g, false);
  drawReflectedIcon(g, *this, false, 28, 4, 64);
  setPlainText(g);
  // Volume texts always carry two details, the size line and the free space, so the at(1) below is
  // present.
  const gDriveFunctions::RowTexts texts = TextsOfRow(*this, gDriveFunctions::RowKind::Volume);
  drawLine(g, 1, texts.details.at(0), 64, 12);
  drawLine(g, 2, texts.details.at(1), 64, 12);
  const double labelWidth = drawLabel(g, texts.label, 64, 12);
  g.DrawString(texts.headline, 70 + labelWidth, 12);
}

std::string gDriveTypeValueClass::GetFormat() {
  // Only a record whose Leaf is "Yes", in any case, has a format.
  if (!tovrin::eqNoCase(GetProperty("Leaf"), "Yes")) return "";
  const std::string hint = GetProperty("Content Hint");
  // The hint must equal Apple_HFS in full, ignoring case; other hints go on to the checks below.
  if (tovrin::eqNoCase(hint, "Apple_HFS") || tovrin::eqNoCase(hint, gDriveFunctions::kHfsPlusPartitionType))
    return "applehfs";
  // These schemes and partition types give "" without asking the volume.
  for (const char* scheme :
       {"GUID_partition_scheme", "Apple_partition_scheme", "C12A7328-F81F-11D2-BA4B-00A0C93EC93B",
        "52414944-0000-11AA-AA11-00306543ECAC"})
    if (tovrin::eqNoCase(hint, scheme)) return "";
  // Not told by the partition type: the mounted volume's kind decides.
  return gVarnholtGlobals1::FS_GetVolumeFormat(name);
}
