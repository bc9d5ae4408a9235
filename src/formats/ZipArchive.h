#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/ZipEntry.h"

namespace ostrune::formats {

class ByteSource;

// The zip archive behind the settings block, read through its central directory. The writer
// moves the archive's offsets so that they count from the first byte of the whole program;
// an archive appended unchanged (its offsets counting from elsewhere) is found all the same,
// from where its central directory really lies.
class ZipArchive {
 public:
  // Receives the uncompressed bytes of an entry, block by block.
  using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

  // Reads the directory of the archive that begins at start. With whole set, the archive must
  // end exactly where the source ends and every record must sit where the directory says: a
  // program cut short or damaged is refused before anything is extracted. Throws FormatError
  // (UnsupportedFormat for an archive split over several files).
  ZipArchive(ByteSource& source, std::uint64_t start, bool whole);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // Where the central directory lies in the source: for an archive without entries, the end of
  // whatever stands in front of it.
  std::uint64_t directoryStart() const { return directoryStart_; }
  // The sum of the entries' uncompressed sizes.
  std::uint64_t totalSize() const { return totalSize_; }

  // Streams the entry's bytes to sink, inflating deflated data, and checks their number and
  // CRC at the end. Throws FormatError with the reason (no entry name) on any failure
  // (UnsupportedFormat for an entry encrypted or compressed by a method it lacks); by then
  // sink may have received bytes, which the caller must throw away.
  void readEntry(const ZipEntry& entry, const Sink& sink) const;

  // Reads every entry as the extraction will, and throws FormatError (UnsupportedFormat, as
  // readEntry does) naming the first entry that fails. onBytes hears how many uncompressed bytes
  // were checked so far.
  void verify(const std::function<void(std::uint64_t done)>& onBytes = {}) const;

 private:
  void findEnd(bool whole);
  void readDirectory(bool whole);
  std::uint64_t dataOffset(const ZipEntry& entry) const;

  ByteSource& source_;
  std::uint64_t start_;
  std::uint64_t directoryStart_ = 0;  // where the central directory lies in the source
  std::uint64_t directorySize_ = 0;
  std::uint64_t shift_ = 0;  // added to the offsets recorded in the archive
  std::uint64_t entryCount_ = 0;
  std::vector<ZipEntry> entries_;
  std::uint64_t totalSize_ = 0;
};

}  // namespace ostrune::formats
