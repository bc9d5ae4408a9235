#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <map>

namespace ostrune::test {

// Builds a compiled map (Quake II BSP) in memory: the 160-byte header with its directory of 19
// lumps, then the texture information lump (one 76-byte record per texture), then the entity
// text. The other lumps are empty. Knobs make the file damaged or hostile. The layout is written
// out here on its own rather than taken from the reader, so a wrong constant there shows.
class BspBuilder {
 public:
  static constexpr int EntitiesLump = 0;
  static constexpr int TexInfoLump = 5;

  // The first four bytes ("IBSP" unless set).
  BspBuilder& magic(const QByteArray& fourBytes);
  // The format version (38 unless set).
  BspBuilder& version(qint32 version);
  // The entity lump's bytes, as they stand.
  BspBuilder& entities(const QByteArray& text);
  // Appends a texture information record naming name (at most 32 bytes, NUL-padded).
  BspBuilder& texture(const QByteArray& name);
  // Bytes after the last whole record, inside the texture information lump.
  BspBuilder& texInfoTail(const QByteArray& bytes);
  // Replaces what the directory states for a lump.
  BspBuilder& lumpOffset(int lump, qint32 offset);
  BspBuilder& lumpLength(int lump, qint32 length);
  // Cuts the finished file to its first size bytes.
  BspBuilder& truncateTo(qsizetype size);

  QByteArray build() const;

  // A texture information record as a compiler writes it: projection vectors, flags and value,
  // the name at offset 40, and a next-record index of -1.
  static QByteArray record(const QByteArray& name);

 private:
  QByteArray magic_ = "IBSP";
  qint32 version_ = 38;
  QByteArray entities_;
  QByteArray texInfo_;
  std::map<int, qint32> offsets_;
  std::map<int, qint32> lengths_;
  qsizetype truncateTo_ = -1;
};

}  // namespace ostrune::test
