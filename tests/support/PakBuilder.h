#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace ostrune::test {

// Builds a pak file in memory: the 12-byte header, the files' contents in the order added, then
// the directory of 64-byte entries.
class PakBuilder {
 public:
  // Adds a file. A name of 56 bytes fills its field without a NUL; a longer one is cut to 56.
  PakBuilder& add(const QByteArray& name, const QByteArray& contents = "data");
  QByteArray build() const;

  // Where the directory begins in the built pak, and where the record of entry index begins.
  qsizetype directoryOffset() const;
  qsizetype entryOffset(qsizetype index) const;

  // Overwrites the 32-bit little-endian value at offset of a built pak, to damage it on purpose.
  static void setLe32(QByteArray& pak, qsizetype offset, qint32 value);

 private:
  std::vector<std::pair<QByteArray, QByteArray>> files_;  // name, contents
};

}  // namespace ostrune::test
