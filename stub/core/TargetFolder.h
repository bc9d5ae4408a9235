#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrune::sfx {

// A file being written below the chosen folder. Destroying it before commit removes what was
// written, so that a failure leaves no half file and no existing file is lost.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Appends bytes; throws SfxError (with the system's reason) when they cannot be written.
  virtual void write(const std::uint8_t* data, std::size_t size) = 0;
  // Closes the file, gives it the modification time (seconds since 1970, UTC) when there is
  // one, and puts it in place under its name. Throws SfxError.
  virtual void commit(std::optional<std::int64_t> modified) = 0;
};

// The folder that the user chose, as the extraction sees it: paths are the checked parts of an
// entry name (EntryPath), UTF-8, below that folder. The platform layers implement it.
class TargetFolder {
 public:
  enum class Kind { Missing, File, Folder, Other };

  virtual ~TargetFolder() = default;

  // What the path names now; a link counts as what it points to.
  virtual Kind kind(const std::vector<std::string>& path) = 0;
  // Creates one folder, whose parent exists. Throws SfxError.
  virtual void makeFolder(const std::vector<std::string>& path) = 0;
  // Begins a file at path, whose folder exists. With replace set a file of that name may
  // exist and is replaced at commit; otherwise none may exist. Throws SfxError.
  virtual std::unique_ptr<OutputFile> create(const std::vector<std::string>& path,
                                             bool replace) = 0;
  // The bytes that may still be written on the folder's drive (of its nearest parent that
  // exists, when it does not exist yet); none when the system does not tell.
  virtual std::optional<std::uint64_t> freeSpace() = 0;
};

// The path's parts joined with sep, for messages and for the platform layers.
std::string joinPath(const std::vector<std::string>& path, char sep);

}  // namespace ostrune::sfx
