// The hex view's text: sixteen bytes a line, the offset, the bytes in hex,
// and the printable ASCII ones as characters ("." for the rest).
#pragma once

#include <QByteArray>
#include <QString>

namespace lumbrey {

inline constexpr qsizetype kHexBytes = 64 * 1024;

QString HexDump(const QByteArray& bytes);

}  // namespace lumbrey
