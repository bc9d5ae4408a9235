#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrune::test {

// Builds a zip archive in memory, record by record, so that a test can make any case: stored
// and deflated entries, any name bytes and flags, the system that made an entry, times, wrong
// CRCs, unknown methods, an archive whose offsets count from a point before its first byte,
// bytes in front of it or after it, and Zip64 end records.
class ZipBuilder {
 public:
  struct Entry {
    QByteArray name;
    QByteArray data;
    std::uint16_t method = 8;  // 0 stored, 8 deflated (compressed here); others stored as is
    std::uint16_t flags = 0;
    std::uint16_t dosTime = (12 << 11) | (34 << 5) | (56 / 2);    // 12:34:56
    std::uint16_t dosDate = ((2021 - 1980) << 9) | (7 << 5) | 9;  // 9 July 2021
    std::optional<std::int32_t> unixTime = {};  // written as an extended timestamp field
    std::optional<std::uint32_t> crc = {};      // stored in place of the real CRC
    std::uint8_t host = 0;                      // the system that made it: 0 MS-DOS, 3 Unix, ...
  };

  ZipBuilder& add(Entry entry);
  ZipBuilder& add(const QByteArray& name, const QByteArray& data, std::uint16_t method = 8);
  // A folder entry; its name should end in "/".
  ZipBuilder& folder(const QByteArray& name);

  // Bytes in front of the archive, which its offsets do not count; bytes after its end record.
  ZipBuilder& prefix(const QByteArray& bytes);
  ZipBuilder& trailer(const QByteArray& bytes);
  // A Zip64 end record and its locator in front of the end record, whose counts, size and
  // offset then hold 0xFFFF and 0xFFFFFFFF.
  ZipBuilder& zip64(bool on = true);

  // The archive. Its offsets count as if it began at base in a larger file.
  QByteArray build(std::uint32_t base = 0, const QByteArray& comment = {}) const;

  // Where, in the bytes that build() gives, the central directory, the central header of entry
  // index and the end record start.
  qsizetype directoryOffset() const;
  qsizetype centralHeaderOffset(qsizetype index) const;
  qsizetype endRecordOffset() const;

  // Raw deflate (no zlib header), as zip entries hold it.
  static QByteArray deflate(const QByteArray& data);
  // The little-endian values at offset of built bytes, to read or damage them.
  static void setLe16(QByteArray& bytes, qsizetype offset, std::uint16_t value);
  static void setLe32(QByteArray& bytes, qsizetype offset, std::uint32_t value);
  static std::uint32_t le32(const QByteArray& bytes, qsizetype offset);

 private:
  // The bytes of an entry's extra field.
  static QByteArray extraOf(const Entry& entry);
  // The local header and data of every entry.
  qsizetype localSize() const;

  std::vector<Entry> entries_;
  QByteArray prefix_;
  QByteArray trailer_;
  bool zip64_ = false;
};

}  // namespace ostrune::test
