#include "zipengine/FolderNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/NativeFile.h"

namespace ostrune::zipengine {

const FolderNames::Listing& FolderNames::listing(const std::string& folder) {
  auto it = listings_.find(folder);
  if (it != listings_.end()) {
    return it->second;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(pathFromUtf8(folder), error), end;
       !error && entries != end; entries.increment(error)) {
    names.push_back(utf8FromPath(entries->path().filename()));
  }
  std::sort(names.begin(), names.end());
  Listing listing;
  for (std::string& name : names) {
    listing.byFoldedName.try_emplace(foldFileNameCase(name), name);
    listing.exact.insert(std::move(name));
  }
  return listings_.emplace(folder, std::move(listing)).first->second;
}

const std::string* FolderNames::find(const std::string& folder, const std::string& name) {
  const Listing& names = listing(folder);
  if (const auto exact = names.exact.find(name); exact != names.exact.end()) {
    return &*exact;
  }
  const auto folded = names.byFoldedName.find(foldFileNameCase(name));
  return folded == names.byFoldedName.end() ? nullptr : &folded->second;
}

}  // namespace ostrune::zipengine
