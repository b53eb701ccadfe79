// Draws every picture of the program into the folder named on the command
// line (the bundle's Resources folder).
#include "Catalogue.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCES-FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  for (const PictureFile& file : pictureCatalogue()) {
    const QString path = folder.filePath(file.fileName);
    QImageWriter writer(path);
    writer.setQuality(95);
    writer.setCompression(1);  // LZW for the .tif pictures; JPEG ignores it
    if (!writer.write(file.draw())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
