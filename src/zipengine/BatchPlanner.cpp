#include "zipengine/BatchPlanner.h"

#include <algorithm>
#include <functional>

#include "formats/TextEncoding.h"
#include "formats/WindowsName.h"
#include "nativefile/NativeFile.h"
#include "nativefile/SideBySide.h"

namespace ostrune::zipengine {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) {
    return name;
  }
  return isSeparator(folder.back()) ? folder + name : folder + '/' + name;
}

std::string joinedComponents(const std::vector<std::string>& components) {
  std::string text;
  for (const std::string& component : components) {
    if (!text.empty()) {
      text += '/';
    }
    text += component;
  }
  return text;
}

// Whether a file specification names a place of its own instead of one below its root: a drive
// ("C:...") or a network share ("\\server\..." or "//server/...").
bool isAbsoluteName(const std::string& spec) {
  return spec.size() >= 2 && ((isSeparator(spec[0]) && isSeparator(spec[1])) ||
                              (isAsciiLetter(spec[0]) && spec[1] == ':'));
}

// The steps of a file specification: its names, "." and ".." between separators, empty ones left
// out, as views into it.
std::vector<std::string_view> steps(std::string_view spec) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= spec.size()) {
    std::size_t end = start;
    while (end < spec.size() && !isSeparator(spec[end])) {
      ++end;
    }
    if (end > start) {
      parts.push_back(spec.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

// Appends name to a folder path, with a separator between them unless the folder ends in one.
void append(std::string& folder, std::string_view name) {
  if (!folder.empty() && !isSeparator(folder.back())) {
    folder += '/';
  }
  folder += name;
}

// A root as a folder path: "/" and "\\" both separate folders, no separator at the end, and no
// root at all stands for the working directory.
std::string rootFolder(std::string given) {
  std::replace(given.begin(), given.end(), '\\', '/');
  while (given.size() > 1 && given.back() == '/') {
    given.pop_back();
  }
  return given.empty() ? std::string(1, '.') : given;
}

bool isHidden(const std::string& name) {
  return !name.empty() && name.front() == '.';
}

}  // namespace

BatchPlanner::BatchPlanner(BatchOptions options, ReportChannel& reports)
    : options_(std::move(options)), reports_(reports) {
  if (!options_.archivePath.empty()) {
    archive_ = fileIdentity(options_.archivePath);
  }
}

std::vector<std::string> BatchPlanner::parseSuffixes(const char* list) {
  std::vector<std::string> suffixes;
  if (list == nullptr) {
    return suffixes;
  }
  std::string suffix;
  for (const char* c = list;; ++c) {
    if (*c == ':' || *c == '\0') {
      if (!suffix.empty()) {
        suffixes.push_back(suffix);
      }
      suffix.clear();
      if (*c == '\0') {
        break;
      }
    } else {
      suffix += asciiLower(*c);
    }
  }
  return suffixes;
}

bool BatchPlanner::isStored(std::string_view name) const {
  if (options_.storeAll) {
    return true;
  }
  return std::any_of(options_.storeSuffixes.begin(), options_.storeSuffixes.end(),
                     [&](const std::string& suffix) {
                       // From the last letter back, where names and suffixes differ soonest.
                       return name.size() >= suffix.size() &&
                              std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                                         [](char a, char b) { return a == asciiLower(b); });
                     });
}

BatchPlanner::Look& BatchPlanner::Look::operator=(const FoundFile& found) {
  result = found.result;
  systemError = found.systemError;
  permissions = found.permissions;
  size = found.size;
  modified = found.modified;
  changed = found.changed;
  identity = found.identity;
  return *this;
}

void BatchPlanner::say(EngineMessageCode code, std::string text) {
  Finding report;
  report.note = static_cast<std::uint32_t>(notes_.size());
  notes_.push_back({code, std::move(text), std::nullopt});
  findings_.push_back(std::move(report));
}

void BatchPlanner::passOver(EnginePassReason reason, const std::string& name, int systemError) {
  // Told also when the caller asked for no detail: the caller may have seen the file, and
  // whatever is not added is told.
  Finding report;
  report.note = static_cast<std::uint32_t>(notes_.size());
  notes_.push_back({{}, {}, passedOverFile(reason, name, systemError, specIndex_)});
  findings_.push_back(std::move(report));
}

const BatchPlanner::Root& BatchPlanner::root(const char* text) {
  // A batch names its files below one root, or a few.
  const std::string_view asked = text == nullptr ? std::string_view() : std::string_view(text);
  if (lastRoot_ != nullptr && lastRoot_->first == asked) {
    return lastRoot_->second;
  }
  const std::string given(asked);
  auto it = roots_.find(given);
  if (it != roots_.end()) {
    lastRoot_ = &*it;
    return it->second;
  }
  Root root;
  root.path = rootFolder(given);
  std::error_code error;
  root.exists = fs::is_directory(pathFromUtf8(root.path), error);
  if (!root.exists) {
    say(EngineMessageNoRoot, "The root folder \"" + given + "\" does not exist.");
  }
  lastRoot_ = &*roots_.emplace(given, std::move(root)).first;
  return lastRoot_->second;
}

void BatchPlanner::expect(const char* spec, const char* rootText) {
  if (spec == nullptr) {
    return;
  }
  // Files of one folder follow one another: a file specification whose text up to its last name is
  // the one before's, below the same root, names the same folder.
  const std::string_view shown = spec;
  const std::size_t last = shown.find_last_of("/\\");
  const std::string_view before = shown.substr(0, last == std::string_view::npos ? 0 : last);
  const std::string_view root = rootText == nullptr ? std::string_view() : rootText;
  if (before == lastExpected_.first && root == lastExpected_.second) {
    return;
  }
  lastExpected_ = {std::string(before), std::string(root)};
  if (isAbsoluteName(std::string(shown))) {
    return;
  }
  // The folder that add() lists for the file when each name is spelled as on disk, made in one
  // pass: a file specification may be as long as a map's texture name can be.
  std::vector<std::string_view> names = steps(shown);
  if (names.size() < 2 || isSeparator(shown.back()) ||
      std::any_of(names.begin(), names.end(),
                  [](std::string_view name) { return name == "." || name == ".."; })) {
    return;
  }
  names.pop_back();
  std::string folder = rootFolder(std::string(root));
  for (const std::string_view name : names) {
    append(folder, name);
  }
  if (expectedSeen_.insert(folder).second) {
    expectedFolders_.push_back(std::move(folder));
  }
}

BatchPlanner::Step BatchPlanner::follow(Followed& at, std::string_view text) {
  // Every step starts from a folder: "." stays in it, ".." goes back to the folder it was
  // entered from, never above the root, and nothing is found below a file.
  for (const std::string_view step : steps(text)) {
    if (at.atFile) {
      return Step::NotFound;
    }
    if (step == ".") {
      continue;
    }
    if (step == "..") {
      if (at.ends.empty()) {
        return Step::OutsideRoot;
      }
      at.path.resize(at.ends.back());
      at.ends.pop_back();
      continue;
    }
    const FolderEntry* found = names_.find(at.path, step);
    if (found == nullptr) {
      return Step::NotFound;
    }
    // A link is followed wherever it leads, as the user made it: what the archive may hold is
    // decided by the name, which stays below the root.
    at.ends.push_back(at.path.size());
    append(at.path, found->name);
    at.atFile = !found->folder;
  }
  return Step::Taken;
}

void BatchPlanner::add(const char* spec, const char* rootText, bool recurse) {
  if (!expectedFolders_.empty()) {
    names_.listAhead(expectedFolders_, options_.threads);
    expectedFolders_.clear();
    expectedSeen_.clear();
    lastExpected_ = {};
  }
  ++specIndex_;
  if (spec == nullptr) {
    return;
  }
  std::string shown = spec;
  const Root& root = this->root(rootText);
  if (!root.exists) {
    return;
  }
  if (isAbsoluteName(shown)) {
    passOver(EnginePassOutsideRoot, shown);
    return;
  }
  // Resolved one step at a time against what is on disk, each folder listed once for the
  // batch. The files of one folder follow one another: the text before the last name is
  // followed once for them all, and only the last name is looked up for each.
  const std::size_t last = shown.find_last_of("/\\");
  const std::string_view folderText =
      std::string_view(shown).substr(0, last == std::string::npos ? 0 : last);
  const std::string_view nameText = last == std::string::npos
                                        ? std::string_view(shown)
                                        : std::string_view(shown).substr(last + 1);
  Followed& at = folder_;
  if (!at.valid || at.root != &root || at.text != folderText) {
    at.valid = false;
    at.root = &root;
    at.path = root.path;
    at.ends.clear();
    at.atFile = false;
    if (const Step step = follow(at, folderText); step != Step::Taken) {
      passOver(step == Step::OutsideRoot ? EnginePassOutsideRoot : EnginePassNotFound, shown);
      return;
    }
    at.text = folderText;
    at.valid = true;
  }
  // The last name is taken off again once the file is planned; what else it does ("." or "..")
  // is not kept for the next file specification.
  const std::size_t folderEnd = at.path.size();
  const std::size_t folderDepth = at.ends.size();
  const bool folderIsFile = at.atFile;
  const bool plainName = !nameText.empty() && nameText != "." && nameText != "..";
  const auto restore = [&] {
    if (plainName && at.ends.size() == folderDepth + 1) {
      at.path.resize(folderEnd);
      at.ends.pop_back();
      at.atFile = folderIsFile;
    } else if (at.path.size() != folderEnd || at.ends.size() != folderDepth ||
               at.atFile != folderIsFile) {
      at.valid = false;
    }
  };
  if (const Step step = follow(at, nameText); step != Step::Taken) {
    restore();
    passOver(step == Step::OutsideRoot ? EnginePassOutsideRoot : EnginePassNotFound, shown);
    return;
  }
  // The names taken, as spelled on disk, "/" between them.
  const std::size_t base = root.path.size() + (isSeparator(root.path.back()) ? 0 : 1);
  const std::string_view below =
      at.ends.empty() ? std::string_view() : std::string_view(at.path).substr(base);
  if (!at.atFile) {
    const std::string path = at.path;
    std::vector<std::string> components;
    for (const std::string_view name : steps(below)) {
      components.emplace_back(name);
    }
    restore();
    if (recurse) {
      walk(path, components);
    } else {
      passOver(EnginePassFolder, shown);
    }
    return;
  }
  // A file specification that ends in a separator names a folder.
  if (isSeparator(shown.back())) {
    restore();
    passOver(EnginePassNotFound, shown);
    return;
  }
  addFile(at.path, below, std::move(shown));
  restore();
}

void BatchPlanner::walk(const std::string& folder, std::vector<std::string>& components) {
  // Links are followed here too; a folder that is already being walked further up (a link back
  // to a folder that holds it) is passed over, or the walk would never end.
  std::error_code error;
  const fs::path real = fs::canonical(pathFromUtf8(folder), error);
  if (error) {
    passOver(EnginePassUnreadable, joinedComponents(components), error.value());
    return;
  }
  if (std::find(walking_.begin(), walking_.end(), real) != walking_.end()) {
    passOver(EnginePassLinkLoop, joinedComponents(components));
    return;
  }
  walking_.push_back(real);
  for (const FolderEntry& entry : names_.entries(folder)) {
    if (isHidden(entry.name) && !options_.hiddenFiles) {
      continue;
    }
    const std::string path = joined(folder, entry.name);
    components.push_back(entry.name);
    if (entry.folder) {
      walk(path, components);
    } else {
      std::string shown = joinedComponents(components);
      addFile(path, shown, shown);
    }
    components.pop_back();
  }
  walking_.pop_back();
}

void BatchPlanner::addFile(const std::string& path, std::string_view below, std::string shownName) {
  const std::string_view name = below.substr(below.find_last_of('/') + 1);
  Finding file;
  file.isFile = true;
  file.text = path;
  // The archive holds the names as the game looks them up: a name that is not UTF-8 on disk (an
  // old archive's Windows-1252) is stored as its letters, in UTF-8; the disk's bytes still name
  // the file that is read.
  file.entryName = formats::decodedPathName(options_.keepDirNames ? below : name);
  file.shownName = std::move(shownName);
  file.specIndex = specIndex_;
  file.store = isStored(name);
  findings_.push_back(std::move(file));
}

void BatchPlanner::look(Finding& file) {
  // Whether Windows can hold the entry name is asked here too, side by side as the looks are.
  file.nameFault = static_cast<int>(formats::windowsNameFault(file.entryName));
  // Through a link to a regular file, that file's bytes, read later through the path with the
  // links resolved; a link that leads nowhere is a file that is not there, and a FIFO, a device
  // or a socket is never opened. One look at the name tells all that the batch needs.
  // The path read is the one named (text), unless a link stands at its end (diskPath).
  file.found = findRegularFile(file.text);
  if (file.found.result == NativeFile::Open::NotRegular) {
    file.found = findRegularFile(file.text, NativeFile::FinalLink::Follow);
    if (file.found.result == NativeFile::Open::Opened) {
      std::error_code error;
      file.diskPath = utf8FromPath(fs::canonical(pathFromUtf8(file.text), error));
      file.unresolved = error.value();
    }
  }
}

void BatchPlanner::lookAtFiles() {
  std::vector<Finding*> files;
  for (Finding& finding : findings_) {
    if (finding.isFile) {
      files.push_back(&finding);
    }
  }
  // Each look waits on the system alone, so a large batch is shared out in runs of files; a
  // small one is looked at here.
  sideBySide(files.size(), 64, options_.threads, [&](std::size_t i) { look(*files[i]); });
}

std::vector<PlannedFile> BatchPlanner::takeFiles() {
  // The reports held back while planning are where the caller can ask to stop: from then on
  // nothing more is looked at, said or taken.
  if (reports_.stopRequested()) {
    findings_.clear();
    notes_.clear();
    return {};
  }
  lookAtFiles();
  const auto count = static_cast<std::size_t>(std::count_if(
      findings_.begin(), findings_.end(), [](const Finding& finding) { return finding.isFile; }));
  files_.reserve(count);
  // Room for every file at under half full, so that a probe ends soon.
  std::size_t slots = 16;
  while (slots < 2 * count) {
    slots *= 2;
  }
  byEntryName_.assign(slots, 0);
  for (Finding& finding : findings_) {
    if (reports_.stopRequested()) {
      files_.clear();
      break;
    }
    if (finding.isFile) {
      take(finding);
    } else if (const Note& note = notes_[finding.note]; note.passedOver) {
      reports_.passOver(*note.passedOver);
    } else {
      reports_.message(note.code, note.text);
    }
  }
  // Their room goes back before the files are written.
  findings_ = {};
  notes_ = {};
  byEntryName_ = {};
  return std::move(files_);
}

void BatchPlanner::take(Finding& file) {
  const auto passOver = [&](EnginePassReason reason, int systemError) {
    reports_.passOver(passedOverFile(reason, file.shownName, systemError, file.specIndex));
  };
  if (file.unresolved != 0) {
    passOver(EnginePassUnreadable, file.unresolved);
    return;
  }
  switch (file.found.result) {
    case NativeFile::Open::Opened:
      break;
    case NativeFile::Open::Missing:
      passOver(EnginePassNotFound, 0);
      return;
    case NativeFile::Open::NotRegular:
      passOver(EnginePassNotRegular, 0);
      return;
    case NativeFile::Open::Denied:
    case NativeFile::Open::Failed:
      passOver(EnginePassUnreadable, file.found.systemError);
      return;
  }
  if (archive_ && file.found.identity == *archive_) {
    return;
  }
  // An archive never holds a name that the installer would refuse to write.
  if (file.nameFault != static_cast<int>(formats::WindowsNameFault::None)) {
    reports_.passOver(
        passedOverFile(EnginePassWindowsName, file.shownName, 0, file.specIndex, file.nameFault));
    return;
  }
  PlannedFile planned;
  planned.diskPath = std::move(file.diskPath.empty() ? file.text : file.diskPath);
  planned.entryName = std::move(file.entryName);
  planned.size = file.found.size;
  planned.modified = file.found.modified;
  planned.permissions = file.found.permissions;
  planned.identity = file.found.identity;
  planned.changed = file.found.changed;
  planned.store = file.store;
  planned.shownName = std::move(file.shownName);
  planned.specIndex = file.specIndex;
  // The index is one block of places in files_, looked up by the name's hash and the places
  // after it: a file that replaces one of the same name takes its place, and keeps its slot.
  const std::size_t mask = byEntryName_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(planned.entryName) & mask;;
       slot = (slot + 1) & mask) {
    std::uint32_t& held = byEntryName_[slot];
    if (held == 0) {
      files_.push_back(std::move(planned));
      held = static_cast<std::uint32_t>(files_.size());
      return;
    }
    if (files_[held - 1].entryName == planned.entryName) {
      files_[held - 1] = std::move(planned);
      return;
    }
  }
}

}  // namespace ostrune::zipengine
