#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include "sample/BspWriter.h"

namespace ostrune::test {

// Builds a compiled map (Quake II BSP) in memory, laid out as sample::BspFile lays it out (one
// 76-byte texture information record per texture). Knobs make the file damaged or hostile.
class BspBuilder {
 public:
  static constexpr int EntitiesLump = sample::BspFile::EntitiesLump;
  static constexpr int TexInfoLump = sample::BspFile::TexInfoLump;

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

  // A texture information record as a compiler writes it (sample::BspFile::textureRecord).
  static QByteArray record(const QByteArray& name) { return sample::BspFile::textureRecord(name); }

 private:
  sample::BspFile file_;
  qsizetype truncateTo_ = -1;
};

}  // namespace ostrune::test
