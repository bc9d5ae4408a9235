#include "base/TextDecoding.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>
#include <optional>

#include "formats/TextEncoding.h"

namespace ostrune {
namespace {

// The byte of a code point in Windows-1252, if it has one. The formats room holds the one table
// of the code page; every byte below 0x80 or from 0xA0 on is the code point of the same value.
std::optional<char> windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<char>(c);
  }
  for (int byte = 0x80; byte < 0xA0; ++byte) {
    if (formats::windows1252CodePoint(static_cast<unsigned char>(byte)) == c) {
      return static_cast<char>(byte);
    }
  }
  return std::nullopt;
}

}  // namespace

QByteArray encodeWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // By code point, so that a character outside the Basic Multilingual Plane gives one "?".
  for (const uint c : QStringView(text).toUcs4()) {
    bytes.append(windows1252Byte(c).value_or('?'));
  }
  return bytes;
}

QString charactersOutsideWindows1252(const QString& text) {
  QList<uint> outside;
  for (const uint c : QStringView(text).toUcs4()) {
    if (!windows1252Byte(c) && !outside.contains(c)) {
      outside.append(c);
    }
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(outside.constData()), outside.size());
}

QString decodeName(QByteArrayView bytes) {
  if (!bytes.isValidUtf8()) {
    return decodeWindows1252(bytes);
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return utf8.decode(bytes);
}

QString decodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    // Every code point of the code page lies in the Basic Multilingual Plane.
    *out++ =
        QChar(static_cast<char16_t>(formats::windows1252CodePoint(static_cast<unsigned char>(c))));
  }
  return text;
}

QString decodeText(QByteArrayView bytes) {
  return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
}

QByteArray encodeText(const QString& text) {
  return text.toUtf8();
}

}  // namespace ostrune
