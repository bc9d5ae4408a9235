#include "analysis/EntityLine.h"

#include <string_view>

#include "analysis/MapNameList.h"
#include "platform/TextDecoding.h"

namespace ostrune {
namespace {

// Whether key stands anywhere in line. A plain search: QByteArrayView::contains sets up a
// general-purpose search for every call, which costs more than the search itself on the short
// lines of a map.
bool lineContains(QByteArrayView line, QByteArrayView key) {
  return std::string_view(line.data(), size_t(line.size()))
             .find(std::string_view(key.data(), size_t(key.size()))) != std::string_view::npos;
}

}  // namespace

QByteArrayView entityValueAt(QByteArrayView line, qsizetype position) {
  const qsizetype start = position - 1;
  if (start >= line.size()) {
    return {};
  }
  const QByteArrayView rest = line.sliced(start);
  const qsizetype quote = rest.indexOf('"');
  return quote < 0 ? rest : rest.first(quote);
}

void examineEntityLine(QByteArrayView line, QString& sky, MapNameList& sounds) {
  if (sky.isEmpty() && lineContains(line, EntityKey::Sky)) {
    sky = decodeText(entityValueAt(line, EntityKey::SkyValuePosition));
  }
  if (lineContains(line, EntityKey::Noise)) {
    sounds.add(entityValueAt(line, EntityKey::NoiseValuePosition));
  }
}

}  // namespace ostrune
