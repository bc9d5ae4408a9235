#include "PakBuilder.h"

#include "analysis/PakDirectory.h"
#include "sample/LittleEndian.h"

namespace ostrune::test {

using namespace PakLayout;

PakBuilder& PakBuilder::add(const QByteArray& name, const QByteArray& contents) {
  files_.emplace_back(name, contents);
  return *this;
}

qsizetype PakBuilder::directoryOffset() const {
  qsizetype offset = HeaderSize;
  for (const auto& file : files_) {
    offset += file.second.size();
  }
  return offset;
}

qsizetype PakBuilder::entryOffset(qsizetype index) const {
  return directoryOffset() + index * EntrySize;
}

void PakBuilder::setLe32(QByteArray& pak, qsizetype offset, qint32 value) {
  sample::putI32(pak, offset, value);
}

QByteArray PakBuilder::build() const {
  QByteArray pak(HeaderSize, '\0');
  pak.replace(0, MagicSize, QByteArray(Magic, MagicSize));
  std::vector<qsizetype> offsets;
  for (const auto& file : files_) {
    offsets.push_back(pak.size());
    pak += file.second;
  }
  const qsizetype directory = pak.size();
  for (size_t i = 0; i < files_.size(); ++i) {
    QByteArray entry(EntrySize, '\0');
    entry.replace(EntryName, EntryNameSize,
                  files_[i].first.leftJustified(EntryNameSize, '\0', true));
    setLe32(entry, EntryFileOffset, qint32(offsets[i]));
    setLe32(entry, EntryFileLength, qint32(files_[i].second.size()));
    pak += entry;
  }
  setLe32(pak, HeaderDirectoryOffset, qint32(directory));
  setLe32(pak, HeaderDirectoryLength, qint32(pak.size() - directory));
  return pak;
}

}  // namespace ostrune::test
