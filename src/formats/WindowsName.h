#pragma once

#include <string>
#include <string_view>

namespace ostrune::formats {

// Why Windows cannot hold a file name as it stands. Windows would refuse such a name, quietly
// make another name of it, open a device or a stream in its place, or show it reordered: an
// archive that holds one installs a file the game does not find, or one that fools the player.
enum class WindowsNameFault {
  None,
  // "<", ">", ":", '"', "|", "?", "*" or a control character (below U+0020). A ":" names an
  // alternate data stream of the file before it.
  ForbiddenCharacter,
  // The name ends in a dot or a blank, which Windows drops.
  TrailingDotOrBlank,
  // CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (also with the
  // superscript digits 1, 2 and 3), in any letter case, with blanks after them or with any
  // extension: a device in every folder.
  DeviceName,
  // A control of the bidirectional algorithm (U+202A to U+202E, U+2066 to U+2069), which
  // reorders what follows it when shown: "photo\u202Egpj.exe" reads as "photoexe.jpg".
  BidirectionalControl,
};

// Whether Windows forbids the character (a code point) in a file name: the ForbiddenCharacter
// ones, all of them ASCII.
bool isForbiddenNameCharacter(char32_t c);

// The fault of one name between separators (UTF-8), or None. Checked in the order of the
// enumeration, so a name with several faults gives the first.
WindowsNameFault windowsPartFault(std::string_view part);

// The first fault of the names of a path (UTF-8) whose names are separated by "/" or "\",
// or None. Empty names and the steps "." and ".." name no file of their own and are passed over.
WindowsNameFault windowsNameFault(std::string_view path);

// The fault in words, to follow "refused because" or to stand in brackets after "a name Windows
// cannot hold"; empty for None.
std::string_view windowsNameFaultText(WindowsNameFault fault);

// Why packing leaves a file of such a name out: "a name Windows cannot hold (" and the fault in
// words, then ")".
std::string windowsNameLeftOutReason(WindowsNameFault fault);

}  // namespace ostrune::formats
