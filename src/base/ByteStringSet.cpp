#include "base/ByteStringSet.h"

#include <QHashFunctions>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace ostrune {
namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;
#endif

// The two halves of a product folded into one, the mixing step of the hash.
quint64 folded(quint64 a, quint64 b) {
#if defined(__SIZEOF_INT128__)
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<quint64>(product) ^ static_cast<quint64>(product >> 64);
#else
  const quint64 product = a * b;
  return product ^ (product >> 29);
#endif
}

// Up to eight bytes as one number, the first in the lowest place.
quint64 wordAt(const char* bytes, size_t length) {
  quint64 word = 0;
  std::memcpy(&word, bytes, length);
  return qFromLittleEndian(word);
}

// A hash of eight bytes at a time (names are short, and every lookup hashes one), seeded per
// process as Qt's own hashes are, so that names made to collide cannot be prepared in advance.
Q_ALWAYS_INLINE quint32 hashOf(QByteArrayView bytes) {
  static const quint64 seed = QHashSeed::globalSeed() | 1;
  constexpr quint64 kOdd1 = 0x9E3779B97F4A7C15ull;
  constexpr quint64 kOdd2 = 0xD6E8FEB86659FD93ull;
  const char* data = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  quint64 h = seed ^ (left * kOdd1);
  for (; left >= 8; left -= 8, data += 8) {
    h = folded(h ^ wordAt(data, 8), kOdd2);
  }
  if (left > 0) {
    h = folded(h ^ wordAt(data, left), kOdd1);
  }
  h = folded(h ^ seed, kOdd2);
  return static_cast<quint32>(h ^ (h >> 32));
}

}  // namespace

QByteArrayView ByteStringSet::at(qsizetype index) const {
  const Span& span = spans_[static_cast<size_t>(index)];
  return QByteArrayView(bytes_.constData() + span.at, span.length);
}

bool ByteStringSet::equalAt(qsizetype index, QByteArrayView bytes) const {
  const Span& span = spans_[static_cast<size_t>(index)];
  return span.length == bytes.size() &&
         (span.length == 0 || std::memcmp(bytes_.constData() + span.at, bytes.data(),
                                          static_cast<size_t>(span.length)) == 0);
}

size_t ByteStringSet::find(QByteArrayView bytes, quint32 hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index < 0 || (slot.hash == hash && equalAt(slot.index, bytes))) {
      return i;
    }
  }
}

void ByteStringSet::grow() {
  std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2), Slot{-1, 0});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index >= 0) {
      size_t i = slot.hash & mask;
      while (slots_[i].index >= 0) {
        i = (i + 1) & mask;
      }
      slots_[i] = slot;
    }
  }
}

qsizetype ByteStringSet::insert(QByteArrayView bytes, bool& added) {
  if ((spans_.size() + 1) * 2 > slots_.size()) {
    grow();
  }
  const quint32 hash = hashOf(bytes);
  Slot& slot = slots_[find(bytes, hash)];
  added = slot.index < 0;
  if (added) {
    slot = Slot{static_cast<qint32>(spans_.size()), hash};
    spans_.push_back(Span{bytes_.size(), bytes.size()});
    if (!bytes.isEmpty()) {
      bytes_.append(bytes.data(), bytes.size());
    }
  }
  return slot.index;
}

qsizetype ByteStringSet::indexOf(QByteArrayView bytes) const {
  if (slots_.empty()) {
    return -1;
  }
  return slots_[find(bytes, hashOf(bytes))].index;
}

void ByteStringSet::clear() {
  bytes_.resize(0);  // keeps the block's room
  spans_.clear();
  std::fill(slots_.begin(), slots_.end(), Slot{-1, 0});
}

}  // namespace ostrune
