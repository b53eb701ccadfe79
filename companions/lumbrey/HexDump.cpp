/*
 * Each line of the dump holds sixteen bytes: an eight-digit hex offset, the bytes in hex with an
 * extra gap after the eighth, then the printable ones between bars.
 */
#include "HexDump.h"

namespace lumbrey {

QString HexDump(const QByteArray& bytes) {
  constexpr qsizetype kPerLine = 16;
  QString dump;
  dump.reserve(bytes.size() / kPerLine * 80 + 80);
  for (qsizetype start = 0; start < bytes.size(); start += kPerLine) {
    const QByteArray line = bytes.mid(start, kPerLine);
    dump += QString("%1  ").arg(start, 8, 16, QChar('0'));
    for (qsizetype i = 0; i < kPerLine; ++i) {
      // A short last line is padded with three blanks a byte, so its character column lines up.
      dump += i < line.size() ? QString("%1 ").arg(static_cast<uchar>(line[i]), 2, 16, QChar('0'))
                              : QString("   ");
      if (i == 7) dump += ' ';
    }
    dump += " |";
    for (const char byte : line) dump += byte >= ' ' && byte <= '~' ? QChar(byte) : QChar('.');
    dump += "|\n";
  }
  return dump;
}

}  // namespace lumbrey
