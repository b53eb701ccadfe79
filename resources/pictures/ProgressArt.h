// The progress window's animation: frames of a block map that the scan
// fills column by column, and masks of a soft band that sweeps across it.
#pragma once

#include <QImage>
#include <QSize>

namespace artwork {

// Frame `frame` of `frames`: the first shows the map untouched, the last
// every block read; the read head stands at the edge of what is read.
QImage progressFrame(QSize size, int frame, int frames);

// Mask `step` of `steps` (black opaque, white transparent): a soft vertical
// band over the map, one step further to the right with each mask.
QImage progressTintMask(QSize size, int step, int steps);

}  // namespace artwork
