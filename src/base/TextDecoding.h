#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ostrune {

// The one decoding of the bytes that the program reads from maps, pak directories, list files,
// stock lists and the settings file, applied to each name or line on its own. Names made on the
// game's Western Windows installations are Windows-1252; names written here, and by tools on
// Linux, are UTF-8. Bytes that are valid UTF-8 are taken as UTF-8, any others as Windows-1252,
// whose five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// of the same code, as Windows decodes them. So every byte string gives a text without
// replacement characters, and different names read from one encoding stay different.
QString decodeText(QByteArrayView bytes);

// A name's bytes (of a file on disk, of an archive's entry) decoded as decodeText() decodes them,
// except that a U+FEFF at the start stays, which a decoding of UTF-8 text drops as a byte order
// mark: in a name it is a character like any other, so "\uFEFFx.tga" is another file than x.tga
// to Windows and to the game.
QString decodeName(QByteArrayView bytes);

// Windows-1252 alone, for bytes known to be in it.
QString decodeWindows1252(QByteArrayView bytes);

// A text in Windows-1252, for the Windows programs that read it (the self-extractor stub): one
// byte per character, so a length in bytes is a length in characters. A character that the code
// page cannot hold becomes "?", as Windows' own conversion does.
QByteArray encodeWindows1252(const QString& text);
// The characters of text that Windows-1252 cannot hold, each once, in the order they first
// appear: the ones that encodeWindows1252 turns into "?".
QString charactersOutsideWindows1252(const QString& text);

// The bytes the program writes for a text into those files: UTF-8.
QByteArray encodeText(const QString& text);

}  // namespace ostrune
