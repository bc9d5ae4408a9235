#pragma once

#include <QByteArrayView>
#include <stdexcept>

namespace ostrune {

// Bounds-checked access to bytes that were read from a file. Every access names its offset and
// width; one that does not lie wholly inside the bytes throws ByteRangeError instead of touching
// memory outside them.
class ByteReader {
 public:
  explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

  qsizetype size() const { return bytes_.size(); }

  // The byte at offset, and the 16-bit little-endian value there.
  quint8 u8(qsizetype offset) const;
  quint16 u16le(qsizetype offset) const;
  // The 32-bit little-endian value at offset, unsigned or signed.
  quint32 u32le(qsizetype offset) const;
  qint32 i32le(qsizetype offset) const;
  // The length bytes from offset on.
  QByteArrayView bytes(qsizetype offset, qsizetype length) const;
  // The bytes of a fixed-width, NUL-padded text field: up to the first NUL, at most width bytes.
  QByteArrayView paddedText(qsizetype offset, qsizetype width) const;

 private:
  void check(qsizetype offset, qsizetype length) const;

  QByteArrayView bytes_;
};

// Thrown by ByteReader for an access outside its bytes.
class ByteRangeError : public std::out_of_range {
 public:
  ByteRangeError(qsizetype offset, qsizetype length, qsizetype size);
};

}  // namespace ostrune
