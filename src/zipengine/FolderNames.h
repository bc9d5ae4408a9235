#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrune::zipengine {

// Finds names inside folders the way the game and Windows do, without regard to letter case:
// the exact name when the folder holds it, otherwise the name that equals it in another case
// (the first in byte order when several do). Each folder is listed once for the object's
// lifetime, so one object serves a whole batch.
class FolderNames {
 public:
  // The name as the folder spells it, or null when the folder holds nothing of that name (or
  // cannot be listed). folder and name are UTF-8; the result lives as long as this object.
  const std::string* find(const std::string& folder, const std::string& name);

 private:
  // A name (UTF-8) with its letters in one case, so that two names that the game and Windows
  // take for the same compare equal. Bytes that are not UTF-8 stay as they are.
  static std::string folded(std::string_view name);

  struct Listing {
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::string> byFoldedName;
  };
  const Listing& listing(const std::string& folder);

  std::unordered_map<std::string, Listing> listings_;
};

// The names in a folder (UTF-8) in byte order; as many as could be read when listing it fails.
std::vector<std::string> sortedFolderNames(const std::string& folder);

}  // namespace ostrune::zipengine
