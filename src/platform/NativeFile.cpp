/*
 * Moves an open file's handle and recorded details between objects, and folds the letter case of
 * UTF-8 file names. A handle has one owner at a time: a move leaves closedHandle in the source,
 * and the destructor closes what is still held. Folding decodes one sequence, folds its code point
 * and encodes it again; bytes that do not decode are copied unchanged.
 */
#include "platform/NativeFile.h"

#include <utility>

namespace ostrune {

NativeFile::~NativeFile() {
  close();
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, closedHandle)),
      size_(other.size_),
      modified_(other.modified_),
      permissions_(other.permissions_),
      error_(std::move(other.error_)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    // The handle held so far is given up before it is overwritten, or it would leak.
    close();
    handle_ = std::exchange(other.handle_, closedHandle);
    size_ = other.size_;
    modified_ = other.modified_;
    permissions_ = other.permissions_;
    error_ = std::move(other.error_);
  }
  return *this;
}

namespace {

// The code point of the UTF-8 sequence at text[i] and its length, or a length of 0 when the
// bytes there are not a valid, shortest-form sequence.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    return {lead, 1};
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
    // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong at the end.
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
    least = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) {
    return {0, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return {0, 0};
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Besides overlong forms this refuses the surrogates and values past the Unicode range: F4 90 80
  // 80 decodes to 0x110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {0, 0};
  }
  return {c, length};
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string foldFileNameCase(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      folded += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
      ++i;
      continue;
    }
    const auto [c, length] = decodeUtf8(name, i);
    if (length == 0) {
      // Just this one byte is copied, so a stray byte does not swallow a valid character that
      // follows it.
      folded += name[i];
      ++i;
      continue;
    }
    appendUtf8(folded, foldCharacterCase(c));
    // Advances by the length read, as the folded character may encode to a different one.
    i += length;
  }
  return folded;
}

}  // namespace ostrune
