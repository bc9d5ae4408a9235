#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <vector>

namespace ostrune {

// A set of byte strings that numbers them in the order they came: the bytes are kept back to
// back in one block and found through an open-addressing hash index, so that adding and finding
// allocate nothing once the set has grown, and clear() keeps the room for the next filling.
class ByteStringSet {
 public:
  // The number of bytes, added as the next number when the set does not hold them; added tells
  // which.
  qsizetype insert(QByteArrayView bytes, bool& added);
  // The number of bytes, or -1.
  qsizetype indexOf(QByteArrayView bytes) const;
  QByteArrayView at(qsizetype index) const;
  // Whether the bytes numbered index are bytes.
  bool equalAt(qsizetype index, QByteArrayView bytes) const;
  qsizetype size() const { return static_cast<qsizetype>(spans_.size()); }
  void clear();

  // The bytes of a text as it is held in memory (UTF-16), for a set of exact texts.
  static QByteArrayView bytesOf(QStringView text) {
    return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }

 private:
  struct Span {
    qsizetype at;
    qsizetype length;
  };
  struct Slot {
    qint32 index;  // -1: free
    quint32 hash;
  };

  // The slot that holds bytes, or the free slot where they would go.
  size_t find(QByteArrayView bytes, quint32 hash) const;
  void grow();

  QByteArray bytes_;
  std::vector<Span> spans_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
};

}  // namespace ostrune
