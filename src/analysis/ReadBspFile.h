#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace ostrune {

class Dialogs;
struct SharedState;

// Reads one compiled map (Quake II BSP, "IBSP") into the per-map results: state.MapSky, the
// first non-empty sky value of the entity text; state.MapSounds, every noise value; and
// state.MapTextures, every texture name of the texture information records with ".tga"
// appended. Only the header, the texture information lump and the entity lump are read.
//
// Reports through dialogs.error():
// - "File I/O error." when the file cannot be opened (the results keep what they held before
//   the call) or a read fails (they keep what was gathered so far);
// - "Invalid BSP file." when the file does not start with "IBSP", is shorter than its header,
//   or names an entity or texture information lump that lies outside the file (a negative
//   offset or length, or one that reaches past the end); the results are then empty.
// The caller is not told of either and goes on.
void ReadBspFile(const QString& fileName, SharedState& state, Dialogs& dialogs);

// The same reading on a device open for reading with random access (a file, or a buffer), with
// the same reports except the one for opening.
void ReadBspDevice(QIODevice& device, SharedState& state, Dialogs& dialogs);

// The same reading on a whole file held in memory (fuzzing, benchmarks).
void ReadBspBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs);

}  // namespace ostrune
