#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/SfxHeader.h"

namespace ostrune::formats {
class ZipArchive;
struct ZipEntry;
}  // namespace ostrune::formats

namespace ostrune::sfx {

class TargetFolder;

// The answers to "this file exists already: replace it?".
enum class OverwriteAnswer { Yes, YesToAll, No, NoToAll, Cancel };

// What the extraction asks and tells while it runs; the stub's windows, or nothing at all.
class ExtractObserver {
 public:
  virtual ~ExtractObserver() = default;

  // Asked, in the Confirm mode, for each file that exists already (its parts, UTF-8).
  virtual OverwriteAnswer askOverwrite(const std::vector<std::string>& path) = 0;
  // Heard at the start of each entry and after each block: bytes done of all the entries.
  virtual void progress(const formats::ZipEntry& /*entry*/, std::uint64_t /*done*/,
                        std::uint64_t /*total*/) {}
  // Polled after each block; true stops the extraction, throwing away the file begun.
  virtual bool stopRequested() { return false; }
};

// An entry that was not extracted, and why (UTF-8, for the user).
struct ExtractProblem {
  std::string name;
  std::string reason;
};

struct ExtractResult {
  std::size_t written = 0;                             // files written
  std::vector<std::vector<std::string>> writtenFiles;  // their paths, as TargetFolder takes them
  std::size_t kept = 0;  // files that existed and were left as they were, as asked
  std::vector<ExtractProblem> problems;
  bool stopped = false;  // the user cancelled

  // Everything that was asked for is in place.
  bool complete() const { return problems.empty() && !stopped; }
};

// Throws SfxError naming two files of the archive that are one file in a Windows folder: names
// that are equal once taken apart (EntryPath) and with their letter case folded as the game's
// file system folds it (formats::foldCaseUtf8). Extracted, the
// second would replace the first without a word, so such an archive is refused as damaged before
// anything is written.
void checkNamesAreDistinct(const formats::ZipArchive& archive);

// Extracts entries of an archive into a folder: creates the folders, writes the files with
// their CRC checked and their modification times kept, follows the overwrite mode, and refuses
// every name that could land outside the folder (EntryPath). A failing entry is reported and
// the next one goes on; nothing of a failing file stays behind, and a file that it would have
// replaced stays as it was.
class Extractor {
 public:
  Extractor(const formats::ZipArchive& archive, TargetFolder& folder, formats::OverwriteMode mode,
            ExtractObserver& observer);

  // Throws SfxError when the entries at the given indexes take more room than the folder's
  // drive has free, by the sizes that the archive declares (which no entry can exceed): a
  // package too large for the disk is refused before anything is written, and not once the
  // disk is full.
  void checkSpace(const std::vector<std::size_t>& selection) const;
  void checkSpaceForAll() const;

  // A warning for the user when files among the given entries will lie at paths longer than
  // the 259 characters that programs without long-path support can open, in folder (full, UTF-8);
  // empty when none will. The files are extracted all the same.
  std::string longPathWarning(const std::vector<std::size_t>& selection,
                              const std::string& folder) const;
  std::string longPathWarningForAll(const std::string& folder) const;

  // Extracts the entries at the given indexes, in archive order.
  ExtractResult run(const std::vector<std::size_t>& selection);
  // Extracts every entry.
  ExtractResult runAll();

 private:
  class Stopped {};

  std::vector<std::size_t> allEntries() const;
  void extractOne(const formats::ZipEntry& entry, ExtractResult& result);
  // Makes every folder of path up to (not including) the part at count; throws SfxError.
  void makeFolders(const std::vector<std::string>& path, std::size_t count);
  // Whether a file that exists may be replaced; throws Stopped on Cancel.
  bool mayReplace(const std::vector<std::string>& path);

  const formats::ZipArchive& archive_;
  TargetFolder& folder_;
  formats::OverwriteMode mode_;
  ExtractObserver& observer_;
  std::set<std::string> folders_;  // made or found, joined with "/"
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace ostrune::sfx
