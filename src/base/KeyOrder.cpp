#include "base/KeyOrder.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace ostrune {
namespace {

struct Item {
  quint64 chunk;  // eight bytes of the key from the current depth, the first the highest
  qsizetype index;
};

// A key that ends before depth + 8 is padded with zero bytes, which sort before every byte of a
// key.
quint64 chunkAt(QByteArrayView key, qsizetype depth) {
  if (key.size() >= depth + 8) {
    quint64 chunk = 0;
    std::memcpy(&chunk, key.data() + depth, sizeof chunk);
    return qFromBigEndian(chunk);
  }
  quint64 chunk = 0;
  for (qsizetype at = depth; at < depth + 8; ++at) {
    chunk = chunk << 8 | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
  }
  return chunk;
}

void sortItems(const std::vector<QByteArrayView>& keys, std::vector<Item>& items, size_t first,
               size_t last, qsizetype depth) {
  const auto begin = items.begin();
  bool longer = false;
  for (bool same = true; same; depth += 8) {
    longer = false;
    for (size_t i = first; i < last; ++i) {
      const QByteArrayView key = keys[static_cast<size_t>(items[i].index)];
      items[i].chunk = chunkAt(key, depth);
      longer = longer || key.size() > depth + 8;
      same = same && items[i].chunk == items[first].chunk;
    }
    if (!same) {
      break;
    }
    // Eight bytes that every key here shares, such as the folder of a long run of names: the
    // next eight decide (a step of this loop, however long the keys); without more, the keys
    // are equal and go by their indices.
    if (!longer) {
      std::sort(begin + static_cast<qsizetype>(first), begin + static_cast<qsizetype>(last),
                [](const Item& a, const Item& b) { return a.index < b.index; });
      return;
    }
  }
  std::sort(begin + static_cast<qsizetype>(first), begin + static_cast<qsizetype>(last),
            [](const Item& a, const Item& b) { return a.chunk < b.chunk; });
  for (size_t run = first; run < last;) {
    size_t end = run + 1;
    while (end < last && items[end].chunk == items[run].chunk) {
      ++end;
    }
    if (end - run > 1) {
      if (longer) {
        sortItems(keys, items, run, end, depth + 8);
      } else {
        // Every key here ends within these eight bytes: equal chunks are equal keys.
        std::sort(begin + static_cast<qsizetype>(run), begin + static_cast<qsizetype>(end),
                  [](const Item& a, const Item& b) { return a.index < b.index; });
      }
    }
    run = end;
  }
}

}  // namespace

std::vector<qsizetype> orderOfKeys(const std::vector<QByteArrayView>& keys) {
  std::vector<Item> items(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    items[i].index = static_cast<qsizetype>(i);
  }
  sortItems(keys, items, 0, items.size(), 0);
  std::vector<qsizetype> order;
  order.reserve(items.size());
  for (const Item& slot : items) {
    order.push_back(slot.index);
  }
  return order;
}

}  // namespace ostrune
