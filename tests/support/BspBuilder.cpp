#include "BspBuilder.h"

#include <QtEndian>

namespace ostrune::test {
namespace {

constexpr qsizetype HeaderSize = 160;
constexpr qsizetype DirectoryOffset = 8;
constexpr int LumpCount = 19;
constexpr qsizetype RecordSize = 76;
constexpr qsizetype NameOffset = 40;
constexpr qsizetype NameWidth = 32;

void putI32(QByteArray& bytes, qsizetype offset, qint32 value) {
  qToLittleEndian<qint32>(value, bytes.data() + offset);
}

}  // namespace

BspBuilder& BspBuilder::magic(const QByteArray& fourBytes) {
  Q_ASSERT(fourBytes.size() == 4);
  magic_ = fourBytes;
  return *this;
}

BspBuilder& BspBuilder::version(qint32 version) {
  version_ = version;
  return *this;
}

BspBuilder& BspBuilder::entities(const QByteArray& text) {
  entities_ = text;
  return *this;
}

BspBuilder& BspBuilder::texture(const QByteArray& name) {
  texInfo_ += record(name);
  return *this;
}

BspBuilder& BspBuilder::texInfoTail(const QByteArray& bytes) {
  texInfo_ += bytes;
  return *this;
}

BspBuilder& BspBuilder::lumpOffset(int lump, qint32 offset) {
  offsets_[lump] = offset;
  return *this;
}

BspBuilder& BspBuilder::lumpLength(int lump, qint32 length) {
  lengths_[lump] = length;
  return *this;
}

BspBuilder& BspBuilder::truncateTo(qsizetype size) {
  truncateTo_ = size;
  return *this;
}

QByteArray BspBuilder::record(const QByteArray& name) {
  Q_ASSERT(name.size() <= NameWidth);
  QByteArray bytes(NameOffset, 'v');  // stands for the vectors, flags and value
  bytes += name;
  bytes += QByteArray(NameWidth - name.size(), '\0');
  bytes += QByteArray(RecordSize - NameOffset - NameWidth, '\xff');  // no next record
  return bytes;
}

QByteArray BspBuilder::build() const {
  QByteArray file(HeaderSize, '\0');
  file.replace(0, 4, magic_);
  putI32(file, 4, version_);
  const qint32 texInfoOffset = qint32(HeaderSize);
  const qint32 entitiesOffset = qint32(HeaderSize + texInfo_.size());
  for (int lump = 0; lump < LumpCount; ++lump) {
    qint32 offset = qint32(HeaderSize);
    qint32 length = 0;
    if (lump == TexInfoLump) {
      offset = texInfoOffset;
      length = qint32(texInfo_.size());
    } else if (lump == EntitiesLump) {
      offset = entitiesOffset;
      length = qint32(entities_.size());
    }
    if (const auto it = offsets_.find(lump); it != offsets_.end()) {
      offset = it->second;
    }
    if (const auto it = lengths_.find(lump); it != lengths_.end()) {
      length = it->second;
    }
    putI32(file, DirectoryOffset + lump * 8, offset);
    putI32(file, DirectoryOffset + lump * 8 + 4, length);
  }
  file += texInfo_;
  file += entities_;
  if (truncateTo_ >= 0) {
    file.truncate(truncateTo_);
  }
  return file;
}

}  // namespace ostrune::test
