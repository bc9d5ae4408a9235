#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "app/SharedState.h"

namespace ostrune::test {

// The three per-map results of one reading, as plain values that tests compare and print.
struct MapResults {
  QString sky;
  QStringList sounds;    // in the sorted list's order
  QStringList textures;  // in the sorted list's order

  static MapResults of(const SharedState& state) {
    return {state.MapSky, state.MapSounds.items(), state.MapTextures.items()};
  }
  bool operator==(const MapResults&) const = default;
};

inline void PrintTo(const MapResults& results, std::ostream* os) {
  *os << "{sky \"" << results.sky.toStdString() << "\", sounds ["
      << results.sounds.join(QStringLiteral("|")).toStdString() << "], textures ["
      << results.textures.join(QStringLiteral("|")).toStdString() << "]}";
}

}  // namespace ostrune::test
