#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstring>

namespace ostrune {

class MapNameList;

// The two entity keys the map readers take. A key/value line reads "key" "value", so each value
// starts at a fixed position of the line, counted from 1; the readers rely on that position alone
// and do not check where the key stands.
namespace EntityKey {
constexpr QByteArrayView Sky = "\"sky\"";
constexpr qsizetype SkyValuePosition = 8;
constexpr QByteArrayView Noise = "\"noise\"";
constexpr qsizetype NoiseValuePosition = 10;
}  // namespace EntityKey

// The value that starts at position (counted from 1) of line and runs up to, not including, the
// next double quote. Without a closing quote it is the rest of the line; a line too short to
// reach the position gives an empty value. Never reaches past the line.
QByteArrayView entityValueAt(QByteArrayView line, qsizetype position);

// Where the next line feed of text is, from from on, or -1: the C library's search, called
// straight for every line of a map.
inline qsizetype nextLineFeed(QByteArrayView text, qsizetype from) {
  if (from >= text.size()) {
    return -1;
  }
  const char* const start = text.data() + from;
  const void* const at = std::memchr(start, '\n', static_cast<size_t>(text.size() - from));
  return at == nullptr ? -1 : static_cast<const char*>(at) - text.data();
}

// Runs the sky and noise tests, in this order, on one line of entity text:
// - while sky is empty, a line containing "sky" in quotes sets it to the value at position 8
//   (an empty value leaves it empty, so a later sky line can still set it);
// - a line containing "noise" in quotes adds the value at position 10 to sounds, also when the
//   value is empty.
// Values are decoded by decodeText (UTF-8, or else Windows-1252).
void examineEntityLine(QByteArrayView line, QString& sky, MapNameList& sounds);

}  // namespace ostrune
