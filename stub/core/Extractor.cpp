#include "Extractor.h"

#include <map>
#include <memory>
#include <numeric>

#include "EntryPath.h"
#include "SfxError.h"
#include "SizeText.h"
#include "TargetFolder.h"
#include "formats/CaseFolding.h"
#include "formats/TextEncoding.h"
#include "formats/ZipArchive.h"

namespace ostrune::sfx {

namespace {

// Windows holds at most this many UTF-16 units in one file or folder name, and programs without
// long-path support open paths of at most MaxPlainPath units (MAX_PATH, less its terminator).
constexpr std::size_t MaxNameLength = 255;
constexpr std::size_t MaxPlainPath = 259;
constexpr std::size_t ListedLongPaths = 3;

// The length of a UTF-8 text as Windows counts it, in UTF-16 units.
std::size_t windowsLength(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const formats::Utf8Character character = formats::decodeUtf8(text, at);
    units += character.length != 0 && character.codePoint > 0xFFFF ? 2 : 1;
    at += character.length != 0 ? character.length : 1;
  }
  return units;
}

bool namesFitWindows(const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (windowsLength(part) > MaxNameLength) {
      return false;
    }
  }
  return true;
}

}  // namespace

void checkNamesAreDistinct(const formats::ZipArchive& archive) {
  std::map<std::string, const formats::ZipEntry*> files;
  for (const formats::ZipEntry& entry : archive.entries()) {
    const EntryPath path = parseEntryPath(entry.name);
    if (entry.isDirectory() || !path.accepted()) {
      continue;
    }
    const auto [at, added] =
        files.emplace(formats::foldCaseUtf8(joinPath(path.parts, '/')), &entry);
    if (!added) {
      throw SfxError("the archive holds two entries that are one file on Windows: " +
                     at->second->name + " and " + entry.name);
    }
  }
}

Extractor::Extractor(const formats::ZipArchive& archive, TargetFolder& folder,
                     formats::OverwriteMode mode, ExtractObserver& observer)
    : archive_(archive), folder_(folder), mode_(mode), observer_(observer) {}

std::vector<std::size_t> Extractor::allEntries() const {
  std::vector<std::size_t> all(archive_.entries().size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  return all;
}

ExtractResult Extractor::runAll() {
  return run(allEntries());
}

void Extractor::checkSpaceForAll() const {
  checkSpace(allEntries());
}

void Extractor::checkSpace(const std::vector<std::size_t>& selection) const {
  std::uint64_t needed = 0;
  for (const std::size_t index : selection) {
    needed += archive_.entries().at(index).size;
  }
  const std::optional<std::uint64_t> free = folder_.freeSpace();
  if (free && needed > *free) {
    throw SfxError("there is not enough free space for the files: they take " + formatSize(needed) +
                   ", and the drive of the folder has " + formatSize(*free) + " free");
  }
}

std::string Extractor::longPathWarningForAll(const std::string& folder) const {
  return longPathWarning(allEntries(), folder);
}

std::string Extractor::longPathWarning(const std::vector<std::size_t>& selection,
                                       const std::string& folder) const {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\') {
    base += '\\';
  }
  // The files are named below the folder, which is named once: the lines stay short enough to
  // read.
  std::vector<std::string> names;
  for (const std::size_t index : selection) {
    const formats::ZipEntry& entry = archive_.entries().at(index);
    const EntryPath path = parseEntryPath(entry.name);
    // Names that are refused, too long ones among them, are reported as such instead.
    if (entry.isDirectory() || !path.accepted() || !namesFitWindows(path.parts)) {
      continue;
    }
    std::string name = joinPath(path.parts, '\\');
    if (windowsLength(base) + windowsLength(name) > MaxPlainPath) {
      names.push_back(std::move(name));
    }
  }
  if (names.empty()) {
    return {};
  }
  std::string text = (names.size() == 1 ? "1 file" : std::to_string(names.size()) + " files") +
                     " will be extracted into " + folder +
                     (names.size() == 1 ? " at a path" : " at paths") +
                     " longer than 259 characters:\n";
  for (std::size_t i = 0; i < names.size() && i < ListedLongPaths; ++i) {
    text += "\n" + names[i];
  }
  if (names.size() > ListedLongPaths) {
    text += "\n... and " + std::to_string(names.size() - ListedLongPaths) + " more.";
  }
  return text +
         "\n\nPrograms without support for long paths may not open such files. The files are "
         "extracted all the same.";
}

ExtractResult Extractor::run(const std::vector<std::size_t>& selection) {
  ExtractResult result;
  done_ = 0;
  total_ = 0;
  for (const std::size_t index : selection) {
    total_ += archive_.entries().at(index).size;
  }
  for (const std::size_t index : selection) {
    const formats::ZipEntry& entry = archive_.entries().at(index);
    observer_.progress(entry, done_, total_);
    try {
      extractOne(entry, result);
    } catch (const Stopped&) {
      result.stopped = true;
      break;
    } catch (const std::runtime_error& e) {
      result.problems.push_back({entry.name, e.what()});
    }
    done_ += entry.size;
    if (observer_.stopRequested()) {
      result.stopped = true;
      break;
    }
  }
  return result;
}

void Extractor::extractOne(const formats::ZipEntry& entry, ExtractResult& result) {
  const EntryPath path = parseEntryPath(entry.name);
  if (!path.accepted()) {
    throw SfxError("refused because " + path.refusal);
  }
  if (!namesFitWindows(path.parts)) {
    throw SfxError(
        "its name is too long: Windows holds at most 255 characters in the name of "
        "a file or folder");
  }
  if (path.directory) {
    makeFolders(path.parts, path.parts.size());
    return;
  }
  makeFolders(path.parts, path.parts.size() - 1);
  bool replace = false;
  switch (folder_.kind(path.parts)) {
    case TargetFolder::Kind::Missing:
      break;
    case TargetFolder::Kind::File:
      if (!mayReplace(path.parts)) {
        ++result.kept;
        return;
      }
      replace = true;
      break;
    case TargetFolder::Kind::Folder:
      throw SfxError("a folder of that name exists");
    case TargetFolder::Kind::Other:
      throw SfxError("something that is not a file has that name");
  }
  std::unique_ptr<OutputFile> out = folder_.create(path.parts, replace);
  std::uint64_t written = 0;
  archive_.readEntry(entry, [&](const std::uint8_t* data, std::size_t size) {
    out->write(data, size);
    written += size;
    observer_.progress(entry, done_ + written, total_);
    if (observer_.stopRequested()) {
      throw Stopped();
    }
  });
  out->commit(entry.modified());
  ++result.written;
  result.writtenFiles.push_back(path.parts);
}

void Extractor::makeFolders(const std::vector<std::string>& path, std::size_t count) {
  std::vector<std::string> prefix;
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    prefix.push_back(path[i]);
    key += (i == 0 ? "" : "/") + path[i];
    if (folders_.count(key) != 0) {
      continue;
    }
    switch (folder_.kind(prefix)) {
      case TargetFolder::Kind::Missing:
        folder_.makeFolder(prefix);
        break;
      case TargetFolder::Kind::Folder:
        break;
      case TargetFolder::Kind::File:
      case TargetFolder::Kind::Other:
        throw SfxError("the folder " + joinPath(prefix, '\\') +
                       " cannot be made: a file of that name exists");
    }
    folders_.insert(key);
  }
}

bool Extractor::mayReplace(const std::vector<std::string>& path) {
  switch (mode_) {
    case formats::OverwriteMode::Always:
      return true;
    case formats::OverwriteMode::Never:
      return false;
    case formats::OverwriteMode::Confirm:
      break;
  }
  switch (observer_.askOverwrite(path)) {
    case OverwriteAnswer::Yes:
      return true;
    case OverwriteAnswer::YesToAll:
      mode_ = formats::OverwriteMode::Always;
      return true;
    case OverwriteAnswer::No:
      return false;
    case OverwriteAnswer::NoToAll:
      mode_ = formats::OverwriteMode::Never;
      return false;
    case OverwriteAnswer::Cancel:
      break;
  }
  throw Stopped();
}

}  // namespace ostrune::sfx
