#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Dialogs.h"

namespace ostrune::bench {

// Swallows every message: benchmarks measure work, not boxes.
class QuietDialogs : public Dialogs {
 public:
  void message(MessageIcon, const QString&, const QString&) override { ++shown; }
  std::optional<QString> openFileName(const FileDialogOptions&) override { return {}; }
  std::optional<QString> saveFileName(const FileDialogOptions&) override { return {}; }
  int shown = 0;
};

// A compiled map of about 2 MB as a compiler writes one for a big level: 6,000 texture records
// over 400 distinct textures, an entity text of about 300 KB with sounds and a sky, and large
// geometry lumps the reader skips. seed varies the names between maps.
QByteArray bigBspMap(int seed);

}  // namespace ostrune::bench
