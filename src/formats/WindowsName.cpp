#include "formats/WindowsName.h"

#include <array>
#include <cstdint>

namespace ostrune::formats {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The bytes of UTF-8 below 0x80 are the ASCII characters themselves, and every forbidden
// character is one.
bool hasForbiddenCharacter(std::string_view part) {
  for (const char c : part) {
    if (isForbiddenNameCharacter(static_cast<std::uint8_t>(c))) {
      return true;
    }
  }
  return false;
}

// Windows takes a device name before the first dot, with the blanks before that dot dropped.
// The letters are compared as ASCII, whatever the process's locale says of them. Every name is
// looked at, so nothing is allocated for it: no device name is longer than CONOUT$.
bool isDeviceName(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') {
    stem.remove_suffix(1);
  }
  constexpr std::size_t longest = 7;
  if (stem.size() > longest) {
    return false;
  }
  std::array<char, longest> letters{};
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    letters[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view upper(letters.data(), stem.size());
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view device : plain) {
    if (upper == device) {
      return true;
    }
  }
  // Windows also takes the superscript digits ¹ ² ³ (UTF-8 C2 B9, C2 B2, C2 B3) as port numbers.
  const std::string_view head = upper.substr(0, 3);
  if (head == "COM" || head == "LPT") {
    const std::string_view number = upper.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
  }
  return false;
}

// U+202A to U+202E are UTF-8 E2 80 AA to AE, U+2066 to U+2069 are E2 81 A6 to A9.
bool hasBidirectionalControl(std::string_view part) {
  for (std::size_t i = 0; i + 2 < part.size(); ++i) {
    if (part[i] != '\xE2') {
      continue;
    }
    const auto second = static_cast<std::uint8_t>(part[i + 1]);
    const auto third = static_cast<std::uint8_t>(part[i + 2]);
    if ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
        (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool isForbiddenNameCharacter(char32_t c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
         c == '*';
}

WindowsNameFault windowsPartFault(std::string_view part) {
  if (hasForbiddenCharacter(part)) {
    return WindowsNameFault::ForbiddenCharacter;
  }
  if (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
    return WindowsNameFault::TrailingDotOrBlank;
  }
  if (isDeviceName(part)) {
    return WindowsNameFault::DeviceName;
  }
  if (hasBidirectionalControl(part)) {
    return WindowsNameFault::BidirectionalControl;
  }
  return WindowsNameFault::None;
}

WindowsNameFault windowsNameFault(std::string_view path) {
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !isSeparator(path[end])) {
      ++end;
    }
    const std::string_view part = path.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == "." || part == "..") {
      continue;
    }
    if (const WindowsNameFault fault = windowsPartFault(part); fault != WindowsNameFault::None) {
      return fault;
    }
  }
  return WindowsNameFault::None;
}

std::string_view windowsNameFaultText(WindowsNameFault fault) {
  switch (fault) {
    case WindowsNameFault::None:
      break;
    case WindowsNameFault::ForbiddenCharacter:
      return "it holds a character that Windows does not allow in file names";
    case WindowsNameFault::TrailingDotOrBlank:
      return "a part of it ends in a dot or a space, which Windows does not allow";
    case WindowsNameFault::DeviceName:
      return "it is the name of a Windows device";
    case WindowsNameFault::BidirectionalControl:
      return "it holds a character that reorders the text shown, which can disguise its "
             "extension";
  }
  return {};
}

std::string windowsNameLeftOutReason(WindowsNameFault fault) {
  return "a name Windows cannot hold (" + std::string(windowsNameFaultText(fault)) + ")";
}

}  // namespace ostrune::formats
