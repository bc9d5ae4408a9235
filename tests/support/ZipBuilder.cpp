#include "ZipBuilder.h"

#include <QtEndian>

#include "LittleEndian.h"

namespace ostrune::test {
namespace {

quint32 get32(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 get16(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}

qsizetype endRecordPosition(const QByteArray& archive) {
  return archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

constexpr quint32 kDosTime = (10u << 11) | (30u << 5);                  // 10:30:00
constexpr quint32 kDosDate = ((2024u - 1980u) << 9) | (6u << 5) | 15u;  // 2024-06-15

}  // namespace

quint32 zipCrc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<quint8>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

ZipBuilder& ZipBuilder::file(const QByteArray& name, const QByteArray& data,
                             const QByteArray& extra, const QByteArray& comment) {
  entries_.append({name, data, extra, comment});
  return *this;
}
ZipBuilder& ZipBuilder::comment(const QByteArray& text) {
  comment_ = text;
  return *this;
}
ZipBuilder& ZipBuilder::prefix(const QByteArray& bytes, bool offsetsCountThem) {
  prefix_ = bytes;
  prefixCounted_ = offsetsCountThem;
  return *this;
}
ZipBuilder& ZipBuilder::trailing(const QByteArray& bytes) {
  trailing_ = bytes;
  return *this;
}
ZipBuilder& ZipBuilder::zip64Records() {
  zip64_ = true;
  return *this;
}

QByteArray ZipBuilder::build() const {
  const quint32 base = prefixCounted_ ? static_cast<quint32>(prefix_.size()) : 0;
  QByteArray body;
  QList<quint32> offsets;
  for (const Entry& e : entries_) {
    offsets.append(base + static_cast<quint32>(body.size()));
    append32(body, 0x04034B50);
    append16(body, 10);  // version needed
    append16(body, 0);   // flags
    append16(body, 0);   // stored
    append16(body, kDosTime);
    append16(body, kDosDate);
    append32(body, zipCrc32(e.data));
    append32(body, static_cast<quint32>(e.data.size()));
    append32(body, static_cast<quint32>(e.data.size()));
    append16(body, static_cast<quint32>(e.name.size()));
    append16(body, 0);
    body += e.name;
    body += e.data;
  }
  const quint32 directoryOffset = base + static_cast<quint32>(body.size());
  QByteArray directory;
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    append32(directory, 0x02014B50);
    append16(directory, 20);  // made by: MS-DOS, 2.0
    append16(directory, 10);
    append16(directory, 0);
    append16(directory, 0);
    append16(directory, kDosTime);
    append16(directory, kDosDate);
    append32(directory, zipCrc32(e.data));
    append32(directory, static_cast<quint32>(e.data.size()));
    append32(directory, static_cast<quint32>(e.data.size()));
    append16(directory, static_cast<quint32>(e.name.size()));
    append16(directory, static_cast<quint32>(e.extra.size()));
    append16(directory, static_cast<quint32>(e.comment.size()));
    append16(directory, 0);  // disk
    append16(directory, 0);  // internal attributes
    append32(directory, 0);  // external attributes
    append32(directory, offsets[i]);
    directory += e.name;
    directory += e.extra;
    directory += e.comment;
  }
  QByteArray end;
  if (zip64_) {
    const quint64 zip64At = directoryOffset + static_cast<quint64>(directory.size());
    append32(end, 0x06064B50);
    append64(end, 44);
    append16(end, 45);
    append16(end, 45);
    append32(end, 0);
    append32(end, 0);
    append64(end, static_cast<quint64>(entries_.size()));
    append64(end, static_cast<quint64>(entries_.size()));
    append64(end, static_cast<quint64>(directory.size()));
    append64(end, directoryOffset);
    append32(end, 0x07064B50);
    append32(end, 0);
    append64(end, zip64At);
    append32(end, 1);
  }
  append32(end, 0x06054B50);
  append16(end, 0);
  append16(end, 0);
  append16(end, static_cast<quint32>(entries_.size()));
  append16(end, static_cast<quint32>(entries_.size()));
  append32(end, static_cast<quint32>(directory.size()));
  append32(end, directoryOffset);
  append16(end, static_cast<quint32>(comment_.size()));
  end += comment_;
  return prefix_ + body + directory + end + trailing_;
}

quint32 ZipBuilder::directoryOffset(const QByteArray& archive) {
  return get32(archive, endRecordPosition(archive) + 16);
}

QList<quint32> ZipBuilder::localHeaderOffsets(const QByteArray& archive) {
  const qsizetype end = endRecordPosition(archive);
  const quint16 count = get16(archive, end + 10);
  const quint32 size = get32(archive, end + 12);
  // The directory stands right before the end record, wherever the offsets say it is.
  qsizetype at = end - size;
  QList<quint32> offsets;
  for (quint16 i = 0; i < count; ++i) {
    offsets.append(get32(archive, at + 42));
    at += 46 + get16(archive, at + 28) + get16(archive, at + 30) + get16(archive, at + 32);
  }
  return offsets;
}

}  // namespace ostrune::test
