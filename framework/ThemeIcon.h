// Icons of the desktop's icon theme, by their freedesktop names
// ("drive-harddisk", "folder" ...). The lookup searches /usr/share/icons as
// well as the desktop's own folders, uses the desktop's theme where one is
// set and Adwaita (package adwaita-icon-theme) where none is, and falls back
// to Adwaita for names the desktop's theme lacks; so the icons are found
// under any desktop, under Xvfb and on the offscreen platform alike.
#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

#include "framework/Picture.h"

namespace fw {

// The first of the names that the theme has, drawn at size x size with its
// transparency; nullopt when the theme has none of them.
std::optional<QImage> ThemeIcon(const QStringList& names, int size);

// An icon with transparency as the program's pictures keep it: the pixels on
// white, and a mask whose grey level is the opacity (black opaque).
PicturePtr IconPixels(const QImage& icon);
PicturePtr IconMask(const QImage& icon);

}  // namespace fw
