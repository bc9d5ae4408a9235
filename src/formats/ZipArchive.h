#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/FormatError.h"
#include "formats/ZipEntry.h"

namespace ostrune::formats {

class ByteSource;

// How an archive is to be read.
struct ZipReading {
  // Where the archive may begin in the source: nothing in front of it is read.
  std::uint64_t start = 0;
  // The archive must end exactly where the source ends and every record must sit where the
  // directory says: a program cut short or damaged is refused before anything is extracted.
  bool whole = false;
  // An entry must have its local header inside the archive, and the archive must lie on one
  // disk, as extracting it needs. Without it, the directory is listed as it stands (the archive
  // component reads it so), and an archive whose directory offset points past its directory is
  // read from where its directory lies.
  bool checkEntries = true;
};

// The end of an archive: its end record, and its Zip64 end record when it has one. Positions are
// the source's.
struct ZipEnd {
  std::uint64_t sourceSize = 0;
  std::uint64_t position = 0;    // where the 22-byte end record starts
  std::uint64_t archiveEnd = 0;  // just past the end record's comment: where the archive ends
  std::string record;            // the end record's 22 bytes as they stand
  std::string comment;           // the archive's comment, as stored
  // Data other than zero filling (up to a multiple of 512 bytes, fewer than 512 of them)
  // follows the archive.
  bool foreignTrailer = false;
  // The archive has a Zip64 end record (4 GB or more, or more than 65,535 entries), which then
  // gives the four values below.
  bool zip64 = false;
  std::uint64_t zip64Position = 0;  // where the Zip64 end record starts
  std::uint64_t entryCount = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryOffset = 0;  // as stated; data in front of the archive makes it differ
  std::uint64_t directoryStart = 0;   // where the directory lies: right in front of the end records

  // Where the central directory ends: at the first of the end records.
  std::uint64_t directoryEnd() const { return zip64 ? zip64Position : position; }
};

// A zip archive that does not hold together, and what of it: the archive component gives each
// kind its own numbered message. The text is what the extraction shows.
class ZipError : public FormatError {
 public:
  enum class Kind {
    Missing,          // no archive at all where one should begin (too few bytes)
    NoEndRecord,      // no end record that fits: the source is no zip archive
    Unreadable,       // the source could not be read
    Unsupported,      // split over several files, a directory too large to read, or an entry
                      // encrypted or compressed by a method this reader lacks
    Damaged,          // records that contradict each other
    HeaderCut,        // a central directory header runs past the directory
    HeaderSignature,  // a central directory header without its signature
    NameCut,          // an entry's name runs past the directory
    ExtraCut,         // an entry's extra field runs past the directory
    CommentCut,       // an entry's comment runs past the directory
  };
  ZipError(Kind kind, const std::string& message) : FormatError(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// A zip archive read through its central directory: the program's one reader of an archive's
// end records and directory, shared by the self-extractor, the archive component and the zip
// engine. Zip64 records are read. The writer of self-extracting programs moves the archive's
// offsets so that they count from the first byte of the whole program; an archive appended
// unchanged (its offsets counting from elsewhere) is found all the same, from where its central
// directory really lies.
class ZipArchive {
 public:
  // Receives the uncompressed bytes of an entry, block by block.
  using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

  // Reads the directory of the archive that begins at start. With whole set, the archive must
  // end exactly where the source ends and every record must sit where the directory says: a
  // program cut short or damaged is refused before anything is extracted. Throws ZipError.
  ZipArchive(ByteSource& source, std::uint64_t start, bool whole);
  ZipArchive(ByteSource& source, const ZipReading& reading);

  // Finds the end records: the last end record in the source's last 65,557 bytes that fits (its
  // comment and its directory inside the archive), and the Zip64 end record it points to.
  // Throws ZipError.
  static ZipEnd readEnd(ByteSource& source, const ZipReading& reading);
  // Reads the central directory that end describes, handing each entry to onEntry in the
  // directory's order; the entries before a damaged one are handed over before it throws
  // ZipError.
  static void readEntries(ByteSource& source, const ZipEnd& end, const ZipReading& reading,
                          const std::function<void(ZipEntry&& entry)>& onEntry);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  const ZipEnd& end() const { return end_; }
  // Where the central directory lies in the source: for an archive without entries, the end of
  // whatever stands in front of it.
  std::uint64_t directoryStart() const { return end_.directoryStart; }
  // How far the archive's recorded offsets lie from where its records are: 0 for an archive
  // that stands where its offsets say.
  std::uint64_t shift() const { return shiftOf(end_); }
  // The sum of the entries' uncompressed sizes.
  std::uint64_t totalSize() const { return totalSize_; }

  // Streams the entry's bytes to sink, inflating deflated data, and checks their number and
  // CRC at the end. Throws FormatError with the reason (no entry name) on any failure, ZipError
  // of the kind Unsupported for an entry that it cannot extract at all; by then sink may have
  // received bytes, which the caller must throw away.
  void readEntry(const ZipEntry& entry, const Sink& sink) const;

  // Reads every entry as the extraction will, and throws what readEntry throws, naming the first
  // entry that fails. onBytes hears how many uncompressed bytes were checked so far.
  void verify(const std::function<void(std::uint64_t done)>& onBytes = {}) const;

 private:
  static std::uint64_t shiftOf(const ZipEnd& end);
  std::uint64_t dataOffset(const ZipEntry& entry) const;
  // Throws ZipError (Damaged) when the records of two entries overlap.
  void refuseSharedData() const;

  ByteSource& source_;
  ZipReading reading_;
  ZipEnd end_;
  std::vector<ZipEntry> entries_;
  std::uint64_t totalSize_ = 0;
};

}  // namespace ostrune::formats
