#include "NameFolding.h"

#include "formats/TextEncoding.h"

namespace ostrune::sfx {

namespace {

// The simple case folding of the scripts that file names of maps are written in: Latin (with
// Latin-1 and Latin Extended-A), Greek and Cyrillic. Dotted capital I and dotless small i keep
// their own case, as they do in Windows' table.
char32_t folded(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    return c + 0x20;
  }
  if (c == 0xB5) {
    return 0x3BC;  // the micro sign is the Greek small mu
  }
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) {
      return c;
    }
    if (c == 0x178) {
      return 0xFF;
    }
    if (c == 0x17F) {
      return U's';
    }
    // Capitals and small letters alternate: capitals on the odd codes from U+0139 to U+0148 and
    // from U+0179 to U+017E, on the even ones elsewhere.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return (c % 2 == 1) == oddCapitals ? c + 1 : c;
  }
  if ((c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  if (c >= 0x400 && c <= 0x40F) {
    return c + 0x50;
  }
  switch (c) {
    case 0x386:
      return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
      return c + 0x25;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
    case 0x38F:
      return c + 0x3F;
    case 0x3C2:
      return 0x3C3;  // final sigma
    default:
      return c;
  }
}

}  // namespace

std::string foldedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const formats::Utf8Character character = formats::decodeUtf8(name, at);
    if (character.length == 0) {
      out += name[at++];
      continue;
    }
    formats::appendUtf8(out, folded(character.codePoint));
    at += character.length;
  }
  return out;
}

}  // namespace ostrune::sfx
