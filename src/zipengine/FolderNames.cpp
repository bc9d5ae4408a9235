#include "zipengine/FolderNames.h"

#include <algorithm>

#include "formats/CaseFolding.h"
#include "nativefile/NativeFile.h"
#include "nativefile/SideBySide.h"

namespace ostrune::zipengine {

namespace {

std::vector<FolderEntry> sortedEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  listFolder(folder, NativeFile::FinalLink::Follow, [&](std::string_view name, EntryKind kind) {
    entries.push_back({std::string(name), kind == EntryKind::Directory});
  });
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

std::string FolderNames::folded(std::string_view name) {
  return formats::foldCaseUtf8(name);
}

FolderNames::Listing& FolderNames::listing(const std::string& folder) {
  auto it = listings_.find(folder);
  if (it == listings_.end()) {
    it = listings_.emplace(folder, Listing{}).first;
    it->second.entries = sortedEntries(folder);
  }
  return it->second;
}

void FolderNames::listAhead(const std::vector<std::string>& folders, unsigned threads) {
  std::vector<const std::string*> unlisted;
  for (const std::string& folder : folders) {
    if (listings_.find(folder) == listings_.end()) {
      unlisted.push_back(&folder);
    }
  }
  std::vector<std::vector<FolderEntry>> listed(unlisted.size());
  sideBySide(unlisted.size(), 1, threads,
             [&](std::size_t i) { listed[i] = sortedEntries(*unlisted[i]); });
  for (std::size_t i = 0; i < unlisted.size(); ++i) {
    listings_.try_emplace(*unlisted[i]).first->second.entries = std::move(listed[i]);
  }
}

const std::vector<FolderEntry>& FolderNames::entries(const std::string& folder) {
  return listing(folder).entries;
}

const FolderEntry* FolderNames::find(const std::string& folder, std::string_view name) {
  Listing& names = listing(folder);
  if (!names.indexed) {
    names.indexed = true;
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
      names.exact.emplace(names.entries[i].name, i);
    }
  }
  if (const auto exact = names.exact.find(name); exact != names.exact.end()) {
    return &names.entries[exact->second];
  }
  // The folded names only for a folder where a name is not spelled as on disk.
  if (!names.foldedIndexed) {
    names.foldedIndexed = true;
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
      names.byFoldedName.try_emplace(folded(names.entries[i].name), i);
    }
  }
  const auto match = names.byFoldedName.find(folded(name));
  return match == names.byFoldedName.end() ? nullptr : &names.entries[match->second];
}

}  // namespace ostrune::zipengine
