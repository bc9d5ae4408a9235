#include "analysis/ByteReader.h"

#include <QtEndian>
#include <string>

namespace ostrune {

ByteRangeError::ByteRangeError(qsizetype offset, qsizetype length, qsizetype size)
    : std::out_of_range("byte range " + std::to_string(offset) + "+" + std::to_string(length) +
                        " outside " + std::to_string(size) + " bytes") {}

void ByteReader::check(qsizetype offset, qsizetype length) const {
  // Written so that no sum can overflow, whatever values a hostile file supplies.
  if (offset < 0 || length < 0 || offset > bytes_.size() || length > bytes_.size() - offset) {
    throw ByteRangeError(offset, length, bytes_.size());
  }
}

quint8 ByteReader::u8(qsizetype offset) const {
  check(offset, 1);
  return static_cast<quint8>(bytes_[offset]);
}

quint16 ByteReader::u16le(qsizetype offset) const {
  check(offset, 2);
  return qFromLittleEndian<quint16>(bytes_.data() + offset);
}

quint32 ByteReader::u32le(qsizetype offset) const {
  check(offset, 4);
  return qFromLittleEndian<quint32>(bytes_.data() + offset);
}

qint32 ByteReader::i32le(qsizetype offset) const {
  check(offset, 4);
  return qFromLittleEndian<qint32>(bytes_.data() + offset);
}

QByteArrayView ByteReader::bytes(qsizetype offset, qsizetype length) const {
  check(offset, length);
  return bytes_.sliced(offset, length);
}

QByteArrayView ByteReader::paddedText(qsizetype offset, qsizetype width) const {
  const QByteArrayView field = bytes(offset, width);
  const qsizetype nul = field.indexOf('\0');
  return nul < 0 ? field : field.first(nul);
}

}  // namespace ostrune
