#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "nativefile/NativeFile.h"
#include "zipengine/FolderNames.h"
#include "zipengine/ReportChannel.h"

namespace ostrune::zipengine {

// One file of a batch, as found on disk.
struct PlannedFile {
  std::string diskPath;  // the file's path, UTF-8, with no link in its last step
  // Its name in the archive, in UTF-8: "/" between folders, no leading separator.
  std::string entryName;
  std::uint64_t size = 0;
  std::int64_t modified = 0;      // seconds since 1970, UTC
  std::uint32_t permissions = 0;  // Unix permission bits; 0 when the system has none
  bool store = false;             // kept without compression
  FileIdentity identity;          // the file found at diskPath, which is the one read
  std::int64_t changed = 0;       // its change time then (FileState::changed)
  std::string shownName;          // the name a report gives it: as its file specification gave it
  std::int32_t specIndex = -1;    // the file specification it came from
  FileState state() const { return {size, changed}; }
};

// What of an add decides which files a batch holds and how each is stored.
struct BatchOptions {
  bool keepDirNames = true;  // entries keep their path below the root, else only their name
  bool hiddenFiles = false;  // folders that are recursed give their hidden (dot) files too
  bool verbose = false;      // detail messages
  bool storeAll = false;     // compression level 0
  std::vector<std::string> storeSuffixes;  // such as ".png"; matched without regard to case
  std::string archivePath;                 // never added to itself
  unsigned threads = 0;                    // to look at the files with; 0 for one per processor
};

// Turns file specifications into the batch's files. Each file specification is joined to its root
// folder and followed step by step on disk ("." and ".." taken as they come, a name below a file
// finding nothing); one whose name would lead out of the root (through "..", or as an absolute
// or drive name) is passed over with a report, and so is anything that is not a regular file
// (a folder, a FIFO, a device, a socket). Symbolic links are followed wherever they lead, to
// files and to folders: the archive takes the bytes of the file a link names, under the name
// below the root, and a link that leads nowhere is a file that does not exist. Every
// file specification that adds nothing is reported, with its reason. Names are found without regard
// to letter case and take the spelling found on disk, decoded (UTF-8, else Windows-1252), so an
// entry name never holds "." or ".."; a file whose entry name Windows cannot hold is passed over.
// A later file of the same entry name takes the place of an earlier one.
class BatchPlanner {
 public:
  BatchPlanner(BatchOptions options, ReportChannel& reports);

  // Tells of a file specification that add() will be given, before the first add(): the folders
  // that such file specifications name their files in are then listed side by side.
  void expect(const char* spec, const char* root);

  // Adds what the next file specification names (the file specifications are counted from 0 as they
  // come, and what is passed over names its number). root may be null or empty (the working
  // directory); a folder is added with every file below it when recurse is set.
  void add(const char* spec, const char* root, bool recurse);

  // The store suffixes of a list such as ".gif:.png:.z".
  static std::vector<std::string> parseSuffixes(const char* list);

  // The batch's files, once each has been looked at on disk (side by side on several threads,
  // each file once), with the reports of the file specifications given out in the order they came.
  // Called once, after the last add().
  std::vector<PlannedFile> takeFiles();
  // Room for the findings of this many file specifications, so that a large batch is not moved as
  // it grows.
  void reserve(std::size_t specifications) { findings_.reserve(specifications); }

 private:
  struct Root {
    std::string path;  // "/" between folders, no trailing separator
    bool exists = false;
  };
  const Root& root(const char* text);

  // A message, or something passed over, that the file specifications gave.
  struct Note {
    EngineMessageCode code{};  // of a message
    std::string text;          // a message's text
    std::optional<PassedOver> passedOver;
  };
  // Of a file, what a look on disk found (FoundFile, without the system's text, which the
  // batch never tells).
  struct Look {
    NativeFile::Open result = NativeFile::Open::Failed;
    int systemError = 0;
    std::uint32_t permissions = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    FileIdentity identity;
    Look& operator=(const FoundFile& found);
  };
  // What the file specifications gave, in their order: a note (by its place in notes_), or a file
  // to look at on disk. Every file of a batch has one, all held at once, so it is kept small.
  struct Finding {
    bool isFile = false;
    bool store = false;
    std::uint32_t note = 0;
    std::int32_t specIndex = -1;
    int unresolved = 0;  // why the links could not be resolved (the system's error number)
    // Why Windows cannot hold its entry name (a formats::WindowsNameFault), looked at beside the
    // look on disk; 0 when it can.
    int nameFault = 0;
    std::string text;  // the file's path
    std::string entryName;
    std::string shownName;
    // Of a file, once looked at: what was found, through links resolved to diskPath (empty when
    // no link stands at the end of text, which is then the path read).
    Look found;
    std::string diskPath;
  };

  // A file specification followed on disk so far: the path of the folder or file reached, the
  // root's with each name taken as spelled on disk, and where each name taken begins in it.
  struct Followed {
    std::string path;
    std::vector<std::size_t> ends;  // the path's length before each name taken
    bool atFile = false;
    // Of the folder kept for the file specifications that follow: the root and the text it was
    // followed from.
    bool valid = false;
    const Root* root = nullptr;
    std::string text;
  };
  enum class Step { Taken, NotFound, OutsideRoot };
  // Follows the steps of text from where at stands.
  Step follow(Followed& at, std::string_view text);
  void walk(const std::string& folder, std::vector<std::string>& components);
  // A file to look at: its path, the names below the root that lead to it ("/" between them),
  // and the name a report gives it.
  void addFile(const std::string& path, std::string_view below, std::string shownName);
  static void look(Finding& file);
  void lookAtFiles();
  void take(Finding& file);
  bool isStored(std::string_view name) const;
  void say(EngineMessageCode code, std::string text);
  // What the current file specification names is passed over: name is the file specification as
  // given, or the file's name below it.
  void passOver(EnginePassReason reason, const std::string& name, int systemError = 0);

  BatchOptions options_;
  ReportChannel& reports_;
  FolderNames names_;
  std::map<std::string, Root> roots_;
  const std::pair<const std::string, Root>* lastRoot_ = nullptr;  // the last one asked for
  // Where each entry name stands in files_, by the name's hash: its place there plus one, 0 for
  // a free slot.
  std::vector<std::uint32_t> byEntryName_;
  std::vector<Finding> findings_;
  std::vector<Note> notes_;
  std::int32_t specIndex_ = -1;  // the file specification add() is at
  // The folders that the expected file specifications name their files in, each once.
  std::vector<std::string> expectedFolders_;
  std::unordered_set<std::string> expectedSeen_;
  std::pair<std::string, std::string> lastExpected_;  // the text before the last name, the root
  Followed folder_;  // the folder of the last file specification's file, for the next one
  std::vector<PlannedFile> files_;
  std::vector<std::filesystem::path> walking_;  // the folders being walked, links resolved
  std::optional<FileIdentity> archive_;         // the archive's own file, never added to itself
};

}  // namespace ostrune::zipengine
