#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "state/SharedState.h"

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

// A test of one map reader: read() writes the bytes to a file of its own and reads it.
class MapReaderTest : public TempDirTest {
 protected:
  using Reader = void (*)(const QString& fileName, SharedState& state, Dialogs& dialogs);
  MapReaderTest(Reader reader, QString fileName)
      : reader_(reader), fileName_(std::move(fileName)) {}

  MapResults read(const QByteArray& bytes) {
    dialogs.clear();
    reader_(writeFile(fileName_, bytes), state, dialogs);
    return MapResults::of(state);
  }
  // Leaves results of an earlier map in the shared lists.
  void fillWithAnEarlierMap() {
    state.MapSky = QStringLiteral("earlier");
    state.MapSounds.add(QStringLiteral("earlier.wav"));
    state.MapTextures.add(QStringLiteral("earlier.tga"));
  }

  SharedState state;
  RecordingDialogs dialogs;

 private:
  Reader reader_;
  QString fileName_;
};

}  // namespace ostrune::test
