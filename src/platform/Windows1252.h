#pragma once

#include <QByteArray>
#include <QString>

namespace ostrune {

// Text in Windows-1252, the single-byte code page of the game's Western Windows installations
// and the one the self-extractor stub reads. A character that the code page cannot hold becomes
// "?", as Windows' own conversion does; one byte per character, so a length in bytes is a
// length in characters.
QByteArray toWindows1252(const QString& text);

}  // namespace ostrune
