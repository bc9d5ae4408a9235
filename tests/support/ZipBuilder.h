#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace ostrune::test {

// Builds a zip archive in memory, as the zip format lays it out: for each entry a local header
// and its data (stored, uncompressed), then the central directory, then the end record with the
// archive's comment. Knobs put data in front or behind, or make a Zip64 end record. The layout is
// written out here on its own rather than taken from the reader, so a wrong constant there
// shows.
class ZipBuilder {
 public:
  // host is the high byte of the version-made-by field: 0 for DOS, 3 for Unix.
  ZipBuilder& add(const QByteArray& name, const QByteArray& data = "data", quint8 host = 3,
                  quint16 flags = 0);
  // Bytes in front of the archive; the offsets are not moved for them.
  ZipBuilder& prefix(const QByteArray& bytes);
  // Bytes after the end record's comment.
  ZipBuilder& trailer(const QByteArray& bytes);
  ZipBuilder& comment(const QByteArray& text);
  // Writes a Zip64 end record and locator in front of the end record, whose fields then hold
  // 0xFFFF and 0xFFFFFFFF.
  ZipBuilder& zip64(bool on = true);

  QByteArray build() const;

  // In the built archive: where the central directory starts and where entry index's header
  // starts (both counting the prefix), and where the end record starts.
  qsizetype directoryOffset() const;
  qsizetype centralHeaderOffset(qsizetype index) const;
  qsizetype endRecordOffset() const;

  // Overwrites the 16- or 32-bit little-endian value at offset of a built archive.
  static void setLe16(QByteArray& zip, qsizetype offset, quint16 value);
  static void setLe32(QByteArray& zip, qsizetype offset, quint32 value);

 private:
  struct Entry {
    QByteArray name;
    QByteArray data;
    quint8 host;
    quint16 flags;
  };
  QByteArray localPart() const;
  QByteArray centralDirectory() const;

  std::vector<Entry> entries_;
  QByteArray prefix_;
  QByteArray trailer_;
  QByteArray comment_;
  bool zip64_ = false;
};

}  // namespace ostrune::test
