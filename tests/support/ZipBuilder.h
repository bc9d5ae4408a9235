#pragma once

#include <QByteArray>
#include <QList>

namespace ostrune::test {

// Builds a zip archive in memory, byte for byte: stored entries (local header, data), the
// central directory, the end record and its comment. Knobs put data in front of the archive,
// behind it, or a Zip64 end record and locator before the end record. The layout is written out
// here on its own rather than taken from the code under test, so a wrong constant there shows.
class ZipBuilder {
 public:
  struct Entry {
    QByteArray name;
    QByteArray data;
    QByteArray extra;    // in the central directory header
    QByteArray comment;  // in the central directory header
  };

  ZipBuilder& file(const QByteArray& name, const QByteArray& data, const QByteArray& extra = {},
                   const QByteArray& comment = {});
  ZipBuilder& comment(const QByteArray& text);
  // Bytes in front of the archive. When offsetsCountThem is false, the offsets stay those of the
  // archive alone, as when a program and an archive are simply joined.
  ZipBuilder& prefix(const QByteArray& bytes, bool offsetsCountThem);
  // Bytes after the end record and its comment.
  ZipBuilder& trailing(const QByteArray& bytes);
  ZipBuilder& zip64Records();

  QByteArray build() const;

  // Reading back what an archive states, for the tests' checks.
  static quint32 directoryOffset(const QByteArray& archive);  // from the end record
  static QList<quint32> localHeaderOffsets(const QByteArray& archive);

 private:
  QList<Entry> entries_;
  QByteArray comment_;
  QByteArray prefix_;
  bool prefixCounted_ = true;
  QByteArray trailing_;
  bool zip64_ = false;
};

// The CRC-32 of the zip format.
quint32 zipCrc32(const QByteArray& data);

}  // namespace ostrune::test
