#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace ostrune {

class Dialogs;
struct MapReading;
class RegularFileDevice;
struct SharedState;

// Reads one compiled map (Quake II BSP, "IBSP") into the per-map results: state.MapSky, the
// first non-empty sky value of the entity text; state.MapSounds, every noise value; and
// state.MapTextures, every texture name of the texture information records with ".tga"
// appended. Only the header, the texture information lump and the entity lump are read.
//
// An entity length of 0 or less gives no lines; a texture information length counts as unsigned.
//
// Reports through dialogs.error():
// - "File I/O error." when the file cannot be opened (the results keep what they held before
//   the call), a lump's offset is negative (a position before the start of the file) or a read
//   fails; the results then keep what was gathered so far: the textures are read before the
//   entity text;
// - "Invalid BSP file." when the file does not start with "IBSP", is shorter than its header,
//   or names an entity or texture information lump that reaches past the end of the file; the
//   results are then empty.
// The caller is not told of either and goes on.
void ReadBspFile(const QString& fileName, SharedState& state, Dialogs& dialogs);
// The same reading with the texture names (without ".tga") and the sounds handed to the sinks of
// reading, where it has them, in place of state.MapTextures and state.MapSounds.
void ReadBspFile(const QString& fileName, SharedState& state, Dialogs& dialogs,
                 MapReading& reading);

// The same reading of a map file that the caller has open (the scan opens each map once, both to
// find it and to read it), with the same reports except the one for opening.
void ReadBspFile(RegularFileDevice& file, SharedState& state, Dialogs& dialogs,
                 MapReading& reading);

// The same reading on a device open for reading with random access (a file, or a buffer), with
// the same reports except the one for opening.
void ReadBspDevice(QIODevice& device, SharedState& state, Dialogs& dialogs);

// The same reading on a whole file held in memory (a map inside an archive; fuzzing, benchmarks).
void ReadBspBytes(QByteArrayView bytes, SharedState& state, Dialogs& dialogs);

}  // namespace ostrune
