// Every picture file of the program, by file name, with the artwork that
// draws it.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

struct PictureFile {
  QString fileName;  // as the program loads it from Resources ("iconfolder.jpg")
  std::function<QImage()> draw;
};

std::vector<PictureFile> pictureCatalogue();
