// The text of a file whose encoding nobody told us: a byte-order mark
// decides; else valid UTF-8 is UTF-8; else UTF-16 without a mark is
// recognised by its zero bytes; else each byte is one Latin-1 character, so
// nothing is lost or refused.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumbrey {

struct GuessedText {
  QString text;
  QString encoding;  // "UTF-8", "UTF-16LE", ... as shown to the user
};

// `cut`: the bytes are the start of a longer file.
GuessedText DecodeGuessingEncoding(const QByteArray& bytes, bool cut = false);

}  // namespace lumbrey
