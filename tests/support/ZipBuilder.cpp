#include "ZipBuilder.h"

#include <zlib.h>

namespace ostrune::test {
namespace {

void le16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}
void le32(QByteArray& out, quint32 v) {
  le16(out, quint16(v & 0xFFFF));
  le16(out, quint16(v >> 16));
}
void le64(QByteArray& out, quint64 v) {
  le32(out, quint32(v & 0xFFFFFFFF));
  le32(out, quint32(v >> 32));
}

quint32 crcOf(const QByteArray& data) {
  return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

constexpr quint32 kDosTime = 0x5A210000;  // 2025-01-01 00:00

}  // namespace

ZipBuilder& ZipBuilder::add(const QByteArray& name, const QByteArray& data, quint8 host,
                            quint16 flags) {
  entries_.push_back({name, data, host, flags});
  return *this;
}
ZipBuilder& ZipBuilder::prefix(const QByteArray& bytes) {
  prefix_ = bytes;
  return *this;
}
ZipBuilder& ZipBuilder::trailer(const QByteArray& bytes) {
  trailer_ = bytes;
  return *this;
}
ZipBuilder& ZipBuilder::comment(const QByteArray& text) {
  comment_ = text;
  return *this;
}
ZipBuilder& ZipBuilder::zip64(bool on) {
  zip64_ = on;
  return *this;
}

QByteArray ZipBuilder::localPart() const {
  QByteArray out;
  for (const Entry& e : entries_) {
    le32(out, 0x04034B50);
    le16(out, 10);  // version needed
    le16(out, e.flags);
    le16(out, 0);  // stored
    le32(out, kDosTime);
    le32(out, crcOf(e.data));
    le32(out, quint32(e.data.size()));
    le32(out, quint32(e.data.size()));
    le16(out, quint16(e.name.size()));
    le16(out, 0);
    out += e.name;
    out += e.data;
  }
  return out;
}

QByteArray ZipBuilder::centralDirectory() const {
  QByteArray out;
  quint32 offset = 0;
  for (const Entry& e : entries_) {
    le32(out, 0x02014B50);
    le16(out, quint16(e.host) << 8 | 20);  // made by
    le16(out, 10);                         // needed
    le16(out, e.flags);
    le16(out, 0);
    le32(out, kDosTime);
    le32(out, crcOf(e.data));
    le32(out, quint32(e.data.size()));
    le32(out, quint32(e.data.size()));
    le16(out, quint16(e.name.size()));
    le16(out, 0);  // extra
    le16(out, 0);  // comment
    le16(out, 0);  // disk
    le16(out, 0);  // internal attributes
    le32(out, 0);  // external attributes
    le32(out, offset);
    out += e.name;
    offset += quint32(30 + e.name.size() + e.data.size());
  }
  return out;
}

qsizetype ZipBuilder::directoryOffset() const {
  return prefix_.size() + localPart().size();
}

qsizetype ZipBuilder::centralHeaderOffset(qsizetype index) const {
  qsizetype at = directoryOffset();
  for (qsizetype i = 0; i < index; ++i) {
    at += 46 + entries_[size_t(i)].name.size();
  }
  return at;
}

qsizetype ZipBuilder::endRecordOffset() const {
  return directoryOffset() + centralDirectory().size() + (zip64_ ? 56 + 20 : 0);
}

QByteArray ZipBuilder::build() const {
  const QByteArray local = localPart();
  const QByteArray central = centralDirectory();
  QByteArray out = prefix_ + local + central;
  const quint64 count = entries_.size();
  if (zip64_) {
    const quint64 zip64Offset = quint64(local.size() + central.size());
    le32(out, 0x06064B50);
    le64(out, 44);  // the record's size less 12
    le16(out, 45);
    le16(out, 45);
    le32(out, 0);
    le32(out, 0);
    le64(out, count);
    le64(out, count);
    le64(out, quint64(central.size()));
    le64(out, quint64(local.size()));
    le32(out, 0x07064B50);
    le32(out, 0);
    le64(out, zip64Offset);
    le32(out, 1);
  }
  le32(out, 0x06054B50);
  le16(out, 0);
  le16(out, 0);
  le16(out, zip64_ ? 0xFFFF : quint16(count));
  le16(out, zip64_ ? 0xFFFF : quint16(count));
  le32(out, zip64_ ? 0xFFFFFFFF : quint32(central.size()));
  le32(out, zip64_ ? 0xFFFFFFFF : quint32(local.size()));
  le16(out, quint16(comment_.size()));
  out += comment_;
  out += trailer_;
  return out;
}

void ZipBuilder::setLe16(QByteArray& zip, qsizetype offset, quint16 value) {
  zip[offset] = char(value & 0xFF);
  zip[offset + 1] = char(value >> 8);
}

void ZipBuilder::setLe32(QByteArray& zip, qsizetype offset, quint32 value) {
  setLe16(zip, offset, quint16(value & 0xFFFF));
  setLe16(zip, offset + 2, quint16(value >> 16));
}

}  // namespace ostrune::test
