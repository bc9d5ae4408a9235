#include "platform/Windows1252.h"

#include <QList>
#include <QStringView>
#include <array>

namespace ostrune {
namespace {

// The characters of the bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves
// unassigned. Every other byte is the Latin-1 character of the same code.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

char byteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<char>(c);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

}  // namespace

QByteArray toWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // By code point, so that a character outside the Basic Multilingual Plane gives one "?".
  for (const uint c : QStringView(text).toUcs4()) {
    bytes.append(byteOf(c));
  }
  return bytes;
}

}  // namespace ostrune
