#include "EntryPath.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace ostrune::sfx {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 name devices in every folder, with any
// extension.
bool isDeviceName(std::string_view part) {
  const std::string_view stem = part.substr(0, part.find('.'));
  std::string upper;
  for (const char c : stem) {
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!upper.empty() && upper.back() == ' ') {
    upper.pop_back();
  }
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view device : plain) {
    if (upper == device) {
      return true;
    }
  }
  // Windows also takes the superscript digits ¹ ² ³ (UTF-8 C2 B9, C2 B2, C2 B3) as port numbers.
  const std::string_view head = std::string_view(upper).substr(0, 3);
  if (head == "COM" || head == "LPT") {
    const std::string_view number = std::string_view(upper).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
  }
  return false;
}

bool hasForbiddenCharacter(std::string_view part) {
  for (const char c : part) {
    if (static_cast<std::uint8_t>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' ||
        c == '|' || c == '?' || c == '*') {
      return true;
    }
  }
  return false;
}

// The controls of the bidirectional algorithm, U+202A to U+202E and U+2066 to U+2069 (UTF-8
// E2 80 AA-AE, E2 81 A6-A9): shown, they reorder the characters after them, so that
// "photo\u202Egpj.exe" reads as "photoexe.jpg".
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

EntryPath parseEntryPath(std::string_view name) {
  EntryPath path;
  if (name.empty()) {
    path.refusal = "it has no name";
    return path;
  }
  if (isSeparator(name[0])) {
    path.refusal = "it is an absolute path";
    return path;
  }
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    path.refusal = "it names a drive";
    return path;
  }
  path.directory = isSeparator(name.back());
  std::size_t begin = 0;
  while (begin <= name.size()) {
    std::size_t end = begin;
    while (end < name.size() && !isSeparator(name[end])) {
      ++end;
    }
    const std::string_view part = name.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      path.refusal = "it climbs out of the folder with \"..\"";
      path.parts.clear();
      return path;
    }
    path.parts.emplace_back(part);
  }
  for (const std::string& part : path.parts) {
    if (hasForbiddenCharacter(part)) {
      path.refusal = "it holds a character that Windows does not allow in file names";
    } else if (part.back() == '.' || part.back() == ' ') {
      path.refusal = "a part of it ends in a dot or a space, which Windows does not allow";
    } else if (isDeviceName(part)) {
      path.refusal = "it is the name of a Windows device";
    } else if (hasBidirectionalControl(part)) {
      path.refusal =
          "it holds a character that reorders the text shown, which can disguise its extension";
    }
    if (!path.accepted()) {
      path.parts.clear();
      return path;
    }
  }
  if (path.parts.empty()) {
    path.refusal = "it has no name";
  }
  return path;
}

}  // namespace ostrune::sfx
