#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nativefile/NativeFile.h"
#include "zipengine/ArchiveFile.h"
#include "zipengine/BatchPlanner.h"
#include "zipengine/CompressionPool.h"
#include "zipengine/EngineLimits.h"
#include "zipengine/ReadCheck.h"
#include "zipengine/ReportChannel.h"

namespace ostrune::formats {
class DosTimeRange;
}

namespace ostrune::zipengine {

// How the batch's files go into the archive.
struct WriteOptions {
  int level = 9;              // libdeflate's level, 1 to 12, for the files that are not stored
  bool separateDirs = false;  // folders get entries of their own
  std::string comment;        // the archive's comment; empty leaves it as it is
  bool trace = false;         // report how the work was shared out
  // Where a copy of the new archive without what stands in front of its first entry goes, not
  // synced (ArchiveFile::mirrorTo); empty for none.
  std::string mirror;
};

// Writes a batch into a zip archive through libzip: a new archive, or the files added to the
// one that is there, an entry of the same name being replaced. The new archive is written beside
// the old one and takes its place only when complete (ArchiveFile), so a failure at any point
// leaves the archive as it was (or absent) and never half written under its name.
//
// Files to compress are compressed on the worker pool and handed to libzip as finished deflate
// streams, which it copies as they stand: a file up to EngineLimits::pieceSize whole, a larger
// one as its pieces, joined as libzip reads them, its CRC-32 told once all are in. Stored files
// are read while libzip writes them. Reports go out in the order the archive takes the files: a
// file begins (1), then its bytes as they are read (2).
class ArchiveWriter {
 public:
  ArchiveWriter(std::string archivePath, const EngineLimits& limits, ReportChannel& reports,
                SaveFileMaker makeSaveFile);
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // The number of files added; 0, with a message report, when the archive was not written.
  // When a file was found not to be as it was planned (it changed, went or was replaced while
  // it was read), the write is given up at once, nothing of it committed, without a message:
  // leftOut() names that file, and the caller writes again without it.
  std::int32_t write(const std::vector<PlannedFile>& files, const WriteOptions& options);

  // A file that the given-up write found not as planned, and why.
  struct LeftOut {
    const PlannedFile* file = nullptr;
    ReadFault fault;
  };
  const std::vector<LeftOut>& leftOut() const { return leftOut_; }

 private:
  struct Entry {
    ArchiveWriter* writer = nullptr;
    const PlannedFile* file = nullptr;
    zip_uint64_t index = 0;
    bool pooled = false;  // compressed by the pool
    std::size_t job = 0;  // the pool's job, when pooled
    bool begun = false;
    unsigned byteReports = 0;
    // A pooled file's pieces: the next one to take in, one past the last, and the one read now.
    std::size_t piece = 0;
    std::size_t pieceEnd = 0;
    bool reading = false;
    std::size_t readAt = 0;  // in the piece being read
    // Of the pieces taken in so far: the bytes they hold, their deflate bytes and CRC-32.
    std::uint64_t pooledSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    // A streamed file while libzip reads it; kept apart, as only a few files of a batch are
    // streamed and the entries of all of them are held at once.
    struct Streamed {
      NativeFile stream;
      std::unique_ptr<std::uint8_t[]> buffer;
      std::size_t bufferFill = 0;
      std::size_t bufferAt = 0;
      std::uint64_t read = 0;  // bytes read so far
    };
    std::unique_ptr<Streamed> streamed;
    zip_error_t error{};

    ~Entry() { zip_error_fini(&error); }
  };

  static zip_int64_t sourceCallback(void* entry, void* data, zip_uint64_t length,
                                    zip_source_cmd_t command);
  zip_int64_t command(Entry& entry, void* data, zip_uint64_t length, zip_source_cmd_t command);
  bool begin(Entry& entry);
  // Waits for the entry's next piece and takes it in, reporting its bytes as they are read;
  // false, with the failure or the stop request noted, when the piece does not come.
  bool takePiece(Entry& entry);
  // Whether every piece of a pooled entry is taken in, so that its sizes and CRC-32 are known.
  bool piecesKnown(const Entry& entry) const;
  zip_int64_t readPooled(Entry& entry, void* data, zip_uint64_t length);
  zip_int64_t stat(Entry& entry, void* data, zip_uint64_t length);
  zip_int64_t attributes(Entry& entry, void* data, zip_uint64_t length);
  zip_int64_t readStreamed(Entry& entry, void* data, zip_uint64_t length);
  bool reportBytes(Entry& entry, std::uint64_t bytes);
  zip_int64_t fail(Entry& entry, int zipError, const std::string& why);
  zip_int64_t cancel(Entry& entry);
  // Gives the write up for a file that is not as planned.
  zip_int64_t leaveOut(Entry& entry, const ReadFault& fault);

  bool open(zip_t*& archive);
  // The entries of the batch's files, in its order, not yet in the archive.
  void makeEntries(const std::vector<PlannedFile>& files);
  // Adds the entries to the archive, and the folders' own entries when they are asked for.
  bool addEntries(zip_t* archive, const WriteOptions& options);
  void startPool(const WriteOptions& options);
  void failed(const std::string& why);

  const std::string archivePath_;
  const EngineLimits limits_;
  ReportChannel& reports_;
  const SaveFileMaker makeSaveFile_;
  std::unique_ptr<ArchiveFile> archiveFile_;
  std::unique_ptr<Entry[]> entries_;
  std::size_t entryCount_ = 0;
  std::unique_ptr<CompressionPool> pool_;
  int level_ = 9;
  // The range of the entries' times in this time zone, looked up once for the write.
  const std::unique_ptr<const formats::DosTimeRange> dosTimes_;
  bool cancelled_ = false;
  std::string failure_;  // why a file could not be written, when one could not
  std::vector<LeftOut> leftOut_;
};

}  // namespace ostrune::zipengine
