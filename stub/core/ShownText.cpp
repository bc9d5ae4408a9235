#include "ShownText.h"

#include "formats/TextEncoding.h"

namespace ostrune::sfx {

namespace {

bool isShownEscaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

}  // namespace

std::string withControlsEscaped(std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const formats::Utf8Character c = formats::decodeUtf8(text, at);
    if (c.length == 0 || !isShownEscaped(c.codePoint)) {
      const std::size_t length = c.length == 0 ? 1 : c.length;
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    const int digits = c.codePoint < 0x100 ? 2 : 4;
    shown += digits == 2 ? "\\x" : "\\u";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      shown += Digits[(c.codePoint >> shift) & 0xF];
    }
    at += c.length;
  }
  return shown;
}

}  // namespace ostrune::sfx
