#pragma once

#include <QtGlobal>

// The parts of the Quake II BSP format (IBSP, the one Kingpin uses) that the compiled map reader
// looks at. All integers are 32-bit little-endian.
namespace ostrune::BspLayout {

// File header: magic, version, then the lump directory.
constexpr quint32 Magic = 0x50534249;  // the characters "IBSP", read as a little-endian value
constexpr qsizetype MagicOffset = 0;
constexpr qsizetype VersionOffset = 4;  // any version is accepted, so it is never read
constexpr qsizetype LumpDirectoryOffset = 8;
constexpr qsizetype HeaderSize = 160;

// The lumps of the directory, in file order.
enum Lump : int {
  Entities = 0,  // entity text, the source of the sky and the sounds
  Planes,
  Vertexes,
  Visibility,
  Nodes,
  TexInfo = 5,  // texture information records, the source of the texture names
  Faces,
  Lighting,
  Leafs,
  LeafFaces,
  LeafBrushes,
  Edges,
  SurfEdges,
  Models,
  Brushes,
  BrushSides,
  Pop,
  Areas,
  AreaPortals,
  LumpCount  // 19
};

// One directory entry: where the lump starts in the file, and how many bytes it holds.
constexpr qsizetype LumpEntrySize = 8;
constexpr qsizetype LumpOffsetField = 0;  // signed 32-bit offset from the start of the file
constexpr qsizetype LumpLengthField = 4;  // signed 32-bit length in bytes

constexpr qsizetype lumpEntryOffset(Lump lump) {
  return LumpDirectoryOffset + qsizetype(lump) * LumpEntrySize;
}

static_assert(lumpEntryOffset(LumpCount) == HeaderSize, "the directory ends the header");

// Texture information record.
constexpr qsizetype TexInfoRecordSize = 76;
// 0..39: two projection vectors of four floats, then surface flags and value (not read).
constexpr qsizetype TexInfoNameOffset = 40;  // texture name, NUL-padded; 32 characters: no NUL
constexpr qsizetype TexInfoNameWidth = 32;
// 72..75: index of the next record of an animated texture (not read).

static_assert(TexInfoNameOffset + TexInfoNameWidth + 4 == TexInfoRecordSize);

}  // namespace ostrune::BspLayout
