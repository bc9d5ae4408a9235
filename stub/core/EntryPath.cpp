#include "EntryPath.h"

#include <cctype>

#include "formats/WindowsName.h"

namespace ostrune::sfx {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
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
    // The one rule of the names Windows cannot hold, which packing applies too.
    const formats::WindowsNameFault fault = formats::windowsPartFault(part);
    if (fault != formats::WindowsNameFault::None) {
      path.refusal = formats::windowsNameFaultText(fault);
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
