#pragma once

#include <QByteArray>
#include <QtEndian>

namespace ostrune::test {

// Appends a value in little-endian order, as the builders' binary formats store numbers.
template <typename T>
void appendLittleEndian(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

inline void append16(QByteArray& out, quint32 value) {
  appendLittleEndian(out, static_cast<quint16>(value));
}
inline void append32(QByteArray& out, quint32 value) {
  appendLittleEndian(out, value);
}
inline void append64(QByteArray& out, quint64 value) {
  appendLittleEndian(out, value);
}

}  // namespace ostrune::test
