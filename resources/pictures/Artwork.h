// The drawing primitives of the picture generator: every picture of the
// program is one of a few kinds of artwork, drawn from a silhouette.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>

namespace artwork {

enum class Shape {
  Disk,
  Cd,
  DiskImage,
  Folder,
  Document,
  Warning,
  Information,
  Camera,
  Music,
  Office,
  Movie,
  AllFiles,
  Undelete,
  Find,
  Program,
  Computer,
  Globe,
  Tick,
  Cross,
};

// A white picture of that size.
QImage blank(QSize size);

// The outline of a shape inside a box of the given size.
QPainterPath silhouette(Shape shape, QSizeF size);

// A coloured icon: the silhouette filled with a soft gradient of `colour`,
// with the shape's own detail drawn on top, on white.
QImage icon(Shape shape, QSize size, QColor colour);

// The icon's mask: black (opaque) silhouette on white (transparent).
QImage mask(Shape shape, QSize size);

// A vertical fade for reflections: grey at the top to white at the bottom.
QImage fade(QSize size);

// Pieces of the usage bar: a rounded left cap, a middle, a rounded right cap.
enum class BarPiece { Left, Center, Right };
QImage barColour(QSize size, QColor colour);
QImage barMask(BarPiece piece, QSize size);

// Tree connectors of the device list, one row high: the vertical line runs
// from the top (from the branch height for the top piece, which hangs below
// the disk's icon) down to the bottom (to the branch height for the closing
// piece); the middle and closing pieces branch to the right at branchY, the
// middle of the row's icon, so the line runs on unbroken from row to row.
enum class Branch { Top, Middle, Bottom };
QImage branch(Branch kind, QSize size, int branchY, bool asMask);

// A flat cell background with a light edge.
QImage tile(QSize size, QColor colour);

// A simple illustration: a device, an arrow and a document, with `step`
// highlighted, for the mode pages' slides.
QImage slide(QSize size, int step, QColor colour);

}  // namespace artwork
