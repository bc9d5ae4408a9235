#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace ostrune {

class Dialogs;
struct MapReading;
class RegularFileDevice;
struct SharedState;

// The size of the blocks in which a map source is read.
constexpr qsizetype MapReadBlockSize = 64 * 1024;

// Reads one map source (the editor's text form of a map) into the per-map results: state.MapSky,
// the first non-empty sky value; state.MapSounds, every noise value; and state.MapTextures, the
// texture name of every brush face line with ".tga" appended ("test/num_0" stands for the
// thirteen textures of the digit set).
//
// The text is taken line by line: a line ends at LF or CR LF, a CR not followed by LF is dropped,
// the last line needs no line break, and a Ctrl-Z (code 26) at the start of a line ends the text.
//
// Reports "File I/O error." through dialogs.error() when the file cannot be opened (the results
// keep what they held before the call) or a read fails (they keep what was gathered so far), and
// "Cannot read file <name>: it is larger than 64 MB" for a file too large to be a map source
// (the results keep what they held); the caller is not told and goes on. Any other text is read
// without complaint.
void ReadMapFile(const QString& fileName, SharedState& state, Dialogs& dialogs);
// The same reading with the texture names (without ".tga") and the sounds handed to the sinks of
// reading, where it has them, in place of state.MapTextures and state.MapSounds.
void ReadMapFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                 MapReading& reading);

// The same reading of a map file that the caller has open, named fileName in the messages (the
// scan opens each map once, both to find it and to read it), with the same reports except the
// one for opening.
void ReadMapFile(RegularFileDevice& file, const QString& fileName, SharedState& state,
                 Dialogs& dialogs, MapReading& reading);

// The same reading on a device open for reading, in blocks of blockSize bytes (the results do
// not depend on it; tests use small blocks to cut lines across blocks).
void ReadMapDevice(QIODevice& device, SharedState& state, Dialogs& dialogs,
                   qsizetype blockSize = MapReadBlockSize);

// The same reading on a whole file held in memory (a map inside an archive; fuzzing, benchmarks).
void ReadMapBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs);

}  // namespace ostrune
