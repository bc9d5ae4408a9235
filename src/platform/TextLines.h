#pragma once

#include <QByteArray>
#include <QStringList>

namespace ostrune {

// Splits single-byte text into lines the way the program's list files are read: a line ends at
// CR LF, at a lone LF or at a lone CR; a NUL byte ends the text; the end of the text after a
// final line break makes no extra line. Lines are kept exactly as they stand (nothing trimmed)
// and decoded from the system's 8-bit encoding.
QStringList splitTextLines(const QByteArray& text);

}  // namespace ostrune
