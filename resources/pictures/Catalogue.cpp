/*
 * Builds the list of picture files to produce, each one a file name paired with a function that
 * draws it, so nothing is drawn until the caller invokes that function. The icon table comes
 * first, in its own order, followed by the fade and tiles, then helpers add the bar pieces, tree
 * connectors, slides and progress-window frames. Every drawing function captures its size, colour
 * and index by value, so it still works after the helper that made it has returned.
 */
#include "Catalogue.h"

#include "Artwork.h"
#include "ProgressArt.h"

using namespace artwork;

namespace {

const QSize kIcon(128, 128);

// An icon and its mask: "<name>.jpg" and "<name><maskSuffix>.jpg".
void addIcon(std::vector<PictureFile>& files, const QString& name, const QString& maskName,
             Shape shape, QColor colour, QSize size) {
  files.push_back({name + ".jpg", [=] { return icon(shape, size, colour); }});
  // An empty mask name adds no mask file; iconmac, iconuniversal and UnMountedImage therefore come
  // without one.
  if (!maskName.isEmpty()) files.push_back({maskName + ".jpg", [=] { return mask(shape, size); }});
}

void addBar(std::vector<PictureFile>& files) {
  const struct {
    const char* part;
    BarPiece piece;
    QSize size;
  } pieces[] = {{"left", BarPiece::Left, {30, 20}},
                {"center", BarPiece::Center, {10, 20}},
                {"right", BarPiece::Right, {30, 20}}};
  for (const auto& piece : pieces) {
    const BarPiece kind = piece.piece;
    const QSize size = piece.size;
    // Each of the three pieces gets one mask and two coloured fills; the fills are plain gradient
    // rectangles of the piece's size, so the rounded ends come only from the mask.
    files.push_back(
        {QString("graphmask%1.jpg").arg(piece.part), [=] { return barMask(kind, size); }});
    files.push_back({QString("graphgreen%1.jpg").arg(piece.part),
                     [=] { return barColour(size, QColor(60, 170, 70)); }});
    files.push_back({QString("graphgrey%1.jpg").arg(piece.part),
                     [=] { return barColour(size, QColor(175, 175, 175)); }});
  }
}

// One device-list row (48 high); the row's small icon is drawn at y 4 and
// 32 high, so its middle is at 20.
void addTree(std::vector<PictureFile>& files) {
  const QSize kRow(20, 48);
  // The icon starts at y 4 and is 32 high, so 4 + 32 / 2 = 20.
  const int kIconMiddle = 20;
  const struct {
    const char* name;
    Branch kind;
  } branches[] = {
      {"treetop", Branch::Top}, {"treemid", Branch::Middle}, {"treebottom", Branch::Bottom}};
  for (const auto& b : branches) {
    const Branch kind = b.kind;
    files.push_back(
        {QString("%1.jpg").arg(b.name), [=] { return branch(kind, kRow, kIconMiddle, false); }});
    files.push_back(
        {QString("%1mask.jpg").arg(b.name), [=] { return branch(kind, kRow, kIconMiddle, true); }});
  }
}

void addSlides(std::vector<PictureFile>& files) {
  // Pages 1 to 3 get 3, 4 and 4 slides, 11 files in all; steps are passed from 0, so a page's
  // fourth slide highlights the first shape again.
  const int slidesPerPage[] = {3, 4, 4};
  const QColor colours[] = {QColor(70, 130, 200), QColor(200, 120, 50), QColor(90, 160, 90)};
  for (int page = 1; page <= 3; ++page)
    for (int step = 1; step <= slidesPerPage[page - 1]; ++step) {
      const QColor colour = colours[page - 1];
      files.push_back({QString("page%1slide%2.jpg").arg(page).arg(step), [=] {
                         return slide({290, 270}, step - 1, colour);
                       }});
    }
}

// The progress window's frames and tint masks, at the size the window composes.
void addProgressAnimation(std::vector<PictureFile>& files) {
  const QSize size(400, 200);
  const int frames = 29, masks = 18;
  for (int i = 0; i < frames; ++i)
    files.push_back({QString("progressimage%1.tif").arg(i, 2, 10, QChar('0')),
                     [=] { return progressFrame(size, i, frames); }});
  for (int i = 0; i < masks; ++i)
    files.push_back({QString("progressmask%1.tif").arg(i, 2, 10, QChar('0')),
                     [=] { return progressTintMask(size, i, masks); }});
}

}  // namespace

std::vector<PictureFile> pictureCatalogue() {
  std::vector<PictureFile> files;
  const struct {
    const char* name;
    const char* maskName;  // "" when the picture has no mask
    Shape shape;
    QColor colour;
    QSize size;
  } icons[] = {
      {"iconaction", "iconactionmask", Shape::Warning, {230, 150, 30}, kIcon},
      {"iconinformation", "iconinformationmask", Shape::Information, {60, 120, 210}, kIcon},
      {"iconfolder", "iconfoldermask", Shape::Folder, {80, 140, 210}, kIcon},
      {"icondocument", "icondocumentmask", Shape::Document, {190, 190, 200}, kIcon},
      {"buttonicon", "buttoniconmask", Shape::Program, {40, 150, 150}, kIcon},
      {"iconmac", "", Shape::Computer, {150, 150, 160}, {95, 128}},
      {"iconuniversal", "", Shape::Globe, {80, 150, 220}, {95, 128}},
      {"UnMountedImage", "", Shape::Disk, {150, 150, 150}, kIcon},
      {"ExternalImage", "ExternalMask", Shape::Disk, {220, 140, 50}, kIcon},
      {"InternalImage", "InternalMask", Shape::Disk, {170, 175, 185}, kIcon},
      {"cdimage", "cdmask", Shape::Cd, {200, 200, 215}, kIcon},
      {"iconmountedimage", "iconmountedimagemask", Shape::DiskImage, {120, 170, 120}, kIcon},
      {"iconsalvagefile", "iconsalvagefilemask", Shape::AllFiles, {120, 120, 200}, kIcon},
      {"iconsalvagepod", "iconsalvagepodmask", Shape::Music, {200, 80, 150}, kIcon},
      {"iconsalvagecamera", "iconsalvagecameramask", Shape::Camera, {70, 70, 80}, kIcon},
      {"iconsalvageoffice", "iconsalvageofficemask", Shape::Office, {60, 110, 190}, kIcon},
      {"iconsalvagemovie", "iconsalvagemoviemask", Shape::Movie, {180, 60, 60}, kIcon},
      {"iconundelete", "iconundeletemask", Shape::Undelete, {60, 160, 90}, kIcon},
      {"iconbase_find", "iconbase_find_mask", Shape::Find, {90, 120, 170}, kIcon},
      {"buttontick", "buttontickmask", Shape::Tick, {50, 170, 60}, {48, 48}},
      {"buttoncross", "buttoncrossmask", Shape::Cross, {200, 60, 50}, {48, 48}},
  };
  // Files are added in table order, each icon followed by its mask when it has one.
  for (const auto& i : icons) addIcon(files, i.name, i.maskName, i.shape, i.colour, i.size);
  files.push_back({"shadedmask.jpg", [] { return fade({64, 32}); }});
  files.push_back({"tile.jpg", [] { return tile({150, 60}, QColor(225, 225, 228)); }});
  files.push_back({"tiledown.jpg", [] { return tile({150, 60}, QColor(170, 200, 235)); }});
  files.push_back({"bottomedge.jpg", [] { return tile({600, 20}, QColor(215, 215, 220)); }});
  addBar(files);
  addTree(files);
  addSlides(files);
  addProgressAnimation(files);
  return files;
}
