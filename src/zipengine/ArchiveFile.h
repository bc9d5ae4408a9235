#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "nativefile/NativeFile.h"
#include "nativefile/NativeSaveFile.h"

namespace ostrune::zipengine {

// Makes the file that a new version of the archive is written to; tests hand in one that fails.
using SaveFileMaker = std::function<std::unique_ptr<NativeSaveFile>()>;

// The archive's file as libzip reads and writes it: the archive that is there is read as it
// stands, and the new one is written beside it and put in its place only once all of it has
// reached the disk (NativeSaveFile), so that no failure and no crash leaves half an archive
// under its name, nor takes away the one that was there. Whatever stands in front of the old
// archive's first entry (the program of a self-extracting archive) is copied to the front of
// the new one, and the new entries' offsets count from the start of the file, as before.
class ArchiveFile {
 public:
  ArchiveFile(std::string path, SaveFileMaker makeSaveFile);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // A libzip source over this file, for zip_open_from_source; this object must outlive it.
  zip_source_t* source(zip_error_t* error);

  // Why the new archive could not be written, when it could not.
  const std::string& failure() const { return failure_; }

  // Writes a second copy of the new archive to path as it is written: the same bytes but for
  // what stands in front of the first entry, its central directory and end record unchanged
  // (their positions still count from the start of the archive's file). The copy is not synced
  // and is put under path only when the archive is complete; one that cannot be written is
  // given up, and the archive is written all the same. Call before the archive is written.
  void mirrorTo(std::string path) { mirrorPath_ = std::move(path); }

 private:
  static zip_int64_t callback(void* file, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);
  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t command);
  // The steps of command().
  zip_int64_t stat(void* data, zip_uint64_t length);
  zip_int64_t openToRead();
  zip_int64_t read(void* data, zip_uint64_t length);
  zip_int64_t seek(void* data, zip_uint64_t length);
  zip_int64_t beginWrite();
  zip_int64_t commitWrite();
  zip_int64_t remove();
  // A file to write a new archive or its mirror to: the maker's, else a real one.
  std::unique_ptr<NativeSaveFile> newSaveFile() const;
  zip_int64_t fail(int zipError, std::string why);
  // The bytes in front of the open archive's first entry, such as a self-extractor's program.
  std::uint64_t dataInFront();
  bool copyDataInFront();
  // The new archive's bytes go out through a buffer in large writes: libzip writes each entry in
  // many small pieces, and goes back to fill in a header it has written, which is mostly still
  // in the buffer. put() writes at writeAt_; flush() writes out what the buffer holds. Both
  // report a failed write.
  bool put(const std::uint8_t* data, std::size_t length);
  bool flush();
  // Writes length bytes at offset of the new file, and into the mirror.
  bool writeOut(std::uint64_t offset, const std::uint8_t* data, std::size_t length);

  const std::string path_;
  const SaveFileMaker makeSaveFile_;
  NativeFile reading_;
  std::uint64_t readAt_ = 0;
  std::uint64_t dataInFront_ = 0;  // such as a self-extractor's program, kept in the new file
  std::unique_ptr<NativeSaveFile> writing_;
  std::string mirrorPath_;
  std::unique_ptr<NativeSaveFile> mirror_;
  std::uint64_t writeAt_ = 0;
  std::uint64_t written_ = 0;  // the size of the new file so far
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t bufferAt_ = 0;  // where in the new file the buffer's first byte goes
  std::size_t bufferFill_ = 0;
  zip_error_t error_{};
  std::string failure_;
};

}  // namespace ostrune::zipengine
