#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrune::zipengine {

// One name in a folder, and whether it leads to a folder (itself one, or a link to one).
struct FolderEntry {
  std::string name;  // UTF-8
  bool folder = false;
};

// Finds names inside folders the way the game and Windows do, without regard to letter case:
// the exact name when the folder holds it, otherwise the name that equals it in another case
// (the first in byte order when several do). Each folder is listed once for the object's
// lifetime, so one object serves a whole batch; whether an entry is a folder comes with the
// listing where the system tells it there, so that only links cost a look of their own.
class FolderNames {
 public:
  // The entry as the folder spells it, or null when the folder holds nothing of that name (or
  // cannot be listed). folder and name are UTF-8; the result lives as long as this object.
  const FolderEntry* find(const std::string& folder, std::string_view name);
  // Every entry of the folder in byte order of their names; as many as could be read when
  // listing it fails.
  const std::vector<FolderEntry>& entries(const std::string& folder);
  // Lists the folders not listed yet side by side, on up to threads threads (0 for every usable
  // processor), for the look-ups to come.
  void listAhead(const std::vector<std::string>& folders, unsigned threads);

 private:
  // A name (UTF-8) with its letters in one case, the program's own (formats::foldCaseUtf8), so
  // that two names that the game and Windows take for the same compare equal. Bytes that are not
  // UTF-8 stay as they are.
  static std::string folded(std::string_view name);

  struct Listing {
    std::vector<FolderEntry> entries;
    // Made on the first look-up by name, the folded names on the first that the exact names do
    // not answer: a folder that is only walked needs neither.
    bool indexed = false;
    bool foldedIndexed = false;
    std::unordered_map<std::string_view, std::size_t> exact;
    std::unordered_map<std::string, std::size_t> byFoldedName;
  };
  Listing& listing(const std::string& folder);

  // Node-based, so a listing and the names its index points into stay where they are.
  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace ostrune::zipengine
