#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrune::sfx {

// An entry name taken apart into the folder names and file name below the chosen folder, or
// the reason why it is refused. Both "/" and "\" separate names, as they do on Windows.
// Refused: names that are absolute ("/abs", "\\server\share"), that carry a drive ("C:\x",
// "C:x"), or that hold a ".." part anywhere, since each could reach outside the chosen folder;
// and names that Windows cannot hold (formats::windowsPartFault: ":" streams, "<>\"|?*" and
// control characters, a part ending in a dot or a space, device names such as NUL, CONIN$ or
// COM1, bidirectional controls), since Windows would quietly change them into another name or a
// device, or show "x.exe" as "exe.txt". Empty and "." parts are dropped.
struct EntryPath {
  std::vector<std::string> parts;
  bool directory = false;
  std::string refusal;  // empty when the name is accepted

  bool accepted() const { return refusal.empty(); }
};

EntryPath parseEntryPath(std::string_view name);

}  // namespace ostrune::sfx
