#include "Catalogue.h"

#include "Artwork.h"

using namespace artwork;

namespace {

const QSize kIcon(128, 128);

// An icon and its mask: "<name>.jpg" and "<name><maskSuffix>.jpg".
void addIcon(std::vector<PictureFile>& files, const QString& name, const QString& maskName, Shape shape, QColor colour,
             QSize size = kIcon) {
  files.push_back({name + ".jpg", [=] { return icon(shape, size, colour); }});
  if (!maskName.isEmpty()) files.push_back({maskName + ".jpg", [=] { return mask(shape, size); }});
}

void addBar(std::vector<PictureFile>& files) {
  const struct { const char* part; BarPiece piece; QSize size; } pieces[] = {
      {"left", BarPiece::Left, {30, 20}}, {"center", BarPiece::Center, {10, 20}}, {"right", BarPiece::Right, {30, 20}}};
  for (const auto& piece : pieces) {
    const BarPiece kind = piece.piece;
    const QSize size = piece.size;
    files.push_back({QString("graphmask%1.jpg").arg(piece.part), [=] { return barMask(kind, size); }});
    files.push_back({QString("graphgreen%1.jpg").arg(piece.part), [=] { return barColour(size, QColor(60, 170, 70)); }});
    files.push_back({QString("graphgrey%1.jpg").arg(piece.part), [=] { return barColour(size, QColor(175, 175, 175)); }});
  }
}

void addTree(std::vector<PictureFile>& files) {
  const struct { const char* name; Branch kind; } branches[] = {
      {"treetop", Branch::Top}, {"treemid", Branch::Middle}, {"treebottom", Branch::Bottom}};
  for (const auto& b : branches) {
    const Branch kind = b.kind;
    files.push_back({QString("%1.jpg").arg(b.name), [=] { return branch(kind, {20, 40}, false); }});
    files.push_back({QString("%1mask.jpg").arg(b.name), [=] { return branch(kind, {20, 40}, true); }});
  }
}

void addSlides(std::vector<PictureFile>& files) {
  const int slidesPerPage[] = {3, 4, 4};
  const QColor colours[] = {QColor(70, 130, 200), QColor(200, 120, 50), QColor(90, 160, 90)};
  for (int page = 1; page <= 3; ++page)
    for (int step = 1; step <= slidesPerPage[page - 1]; ++step) {
      const QColor colour = colours[page - 1];
      files.push_back({QString("page%1slide%2.jpg").arg(page).arg(step), [=] { return slide({300, 200}, step - 1, colour); }});
    }
}

void addSpinner(std::vector<PictureFile>& files) {
  const int frames = 29, masks = 18;
  for (int i = 0; i < frames; ++i)
    files.push_back({QString("progressimage%1.tif").arg(i, 2, 10, QChar('0')), [=] { return spinnerFrame({32, 32}, i, frames, false); }});
  for (int i = 0; i < masks; ++i)
    files.push_back({QString("progressmask%1.tif").arg(i, 2, 10, QChar('0')), [=] { return spinnerFrame({32, 32}, i, masks, true); }});
}

}  // namespace

std::vector<PictureFile> pictureCatalogue() {
  std::vector<PictureFile> files;
  addIcon(files, "iconaction", "iconactionmask", Shape::Warning, QColor(230, 150, 30));
  addIcon(files, "iconfolder", "iconfoldermask", Shape::Folder, QColor(80, 140, 210));
  addIcon(files, "icondocument", "icondocumentmask", Shape::Document, QColor(190, 190, 200));
  addIcon(files, "buttonicon", "buttoniconmask", Shape::Program, QColor(40, 150, 150));
  addIcon(files, "iconmac", "", Shape::Computer, QColor(150, 150, 160), {95, 128});
  addIcon(files, "iconuniversal", "", Shape::Globe, QColor(80, 150, 220), {95, 128});
  addIcon(files, "UnMountedImage", "", Shape::Disk, QColor(150, 150, 150));
  addIcon(files, "ExternalImage", "ExternalMask", Shape::Disk, QColor(220, 140, 50));
  addIcon(files, "InternalImage", "InternalMask", Shape::Disk, QColor(170, 175, 185));
  addIcon(files, "cdimage", "cdmask", Shape::Cd, QColor(200, 200, 215));
  addIcon(files, "iconmountedimage", "iconmountedimagemask", Shape::DiskImage, QColor(120, 170, 120));
  addIcon(files, "iconsalvagefile", "iconsalvagefilemask", Shape::AllFiles, QColor(120, 120, 200));
  addIcon(files, "iconsalvagepod", "iconsalvagepodmask", Shape::Music, QColor(200, 80, 150));
  addIcon(files, "iconsalvagecamera", "iconsalvagecameramask", Shape::Camera, QColor(70, 70, 80));
  addIcon(files, "iconsalvageoffice", "iconsalvageofficemask", Shape::Office, QColor(60, 110, 190));
  addIcon(files, "iconsalvagemovie", "iconsalvagemoviemask", Shape::Movie, QColor(180, 60, 60));
  addIcon(files, "iconundelete", "iconundeletemask", Shape::Undelete, QColor(60, 160, 90));
  addIcon(files, "iconbase_find", "iconbase_find_mask", Shape::Find, QColor(90, 120, 170));
  addIcon(files, "buttontick", "buttontickmask", Shape::Tick, QColor(50, 170, 60), {48, 48});
  addIcon(files, "buttoncross", "buttoncrossmask", Shape::Cross, QColor(200, 60, 50), {48, 48});
  files.push_back({"shadedmask.jpg", [] { return fade({64, 32}); }});
  files.push_back({"tile.jpg", [] { return tile({150, 60}, QColor(225, 225, 228)); }});
  files.push_back({"tiledown.jpg", [] { return tile({150, 60}, QColor(170, 200, 235)); }});
  files.push_back({"bottomedge.jpg", [] { return tile({600, 20}, QColor(215, 215, 220)); }});
  addBar(files);
  addTree(files);
  addSlides(files);
  addSpinner(files);
  return files;
}
