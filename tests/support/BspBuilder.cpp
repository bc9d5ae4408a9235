#include "BspBuilder.h"

namespace ostrune::test {

BspBuilder& BspBuilder::magic(const QByteArray& fourBytes) {
  Q_ASSERT(fourBytes.size() == 4);
  file_.magic = fourBytes;
  return *this;
}

BspBuilder& BspBuilder::version(qint32 version) {
  file_.version = version;
  return *this;
}

BspBuilder& BspBuilder::entities(const QByteArray& text) {
  file_.entities = text;
  return *this;
}

BspBuilder& BspBuilder::texture(const QByteArray& name) {
  file_.texInfo += record(name);
  return *this;
}

BspBuilder& BspBuilder::texInfoTail(const QByteArray& bytes) {
  file_.texInfo += bytes;
  return *this;
}

BspBuilder& BspBuilder::lumpOffset(int lump, qint32 offset) {
  file_.offsets[lump] = offset;
  return *this;
}

BspBuilder& BspBuilder::lumpLength(int lump, qint32 length) {
  file_.lengths[lump] = length;
  return *this;
}

BspBuilder& BspBuilder::truncateTo(qsizetype size) {
  truncateTo_ = size;
  return *this;
}

QByteArray BspBuilder::build() const {
  QByteArray file = file_.build();
  if (truncateTo_ >= 0) {
    file.truncate(truncateTo_);
  }
  return file;
}

}  // namespace ostrune::test
