#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrune::formats {

// The texts of the settings block are Windows-1252; every text inside the self-extractor is
// UTF-8. The five bytes that Windows-1252 leaves undefined map to the C1 controls of the same
// code, as Windows itself maps them.
std::string windows1252ToUtf8(std::string_view bytes);
// The code point of one Windows-1252 byte, by the same mapping.
char32_t windows1252CodePoint(unsigned char byte);

// A name's bytes as UTF-8 text, as the program decodes every name from outside: as they are
// when they are valid UTF-8, else as Windows-1252, the code page of the game's Western
// installations (an old archive's names, which unzip leaves as they were stored).
std::string utf8OrWindows1252(std::string_view bytes);
// The same for each name of a path between "/" or "\" on its own, so that a folder named in one
// encoding and a file in the other both keep their letters; the separators stay.
std::string decodedPathName(std::string_view bytes);

// Zip entry names without the UTF-8 flag are in the original IBM PC code page 437.
std::string cp437ToUtf8(std::string_view bytes);

// One character of UTF-8 text: its code point and the number of bytes it takes; a length of 0
// when the bytes there are no well-formed character (overlong, a surrogate, above U+10FFFF, cut
// short).
struct Utf8Character {
  char32_t codePoint;
  std::size_t length;
};
// The character that begins at bytes[at] (at inside bytes).
Utf8Character decodeUtf8(std::string_view bytes, std::size_t at);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t c);

// True when bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool isAscii(std::string_view bytes);

}  // namespace ostrune::formats
