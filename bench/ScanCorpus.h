#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace ostrune::bench {

// How big the generated corpora are. full() is the size the figures are measured at; small()
// runs the same code on a corpus a few megabytes large, to check that the benchmarks still work
// and still agree with their yardsticks.
struct CorpusScale {
  int bspCount;              // compiled maps of the mixed corpus
  int mapCount;              // map sources of the mixed corpus
  double sizeFactor;         // file sizes and name counts, against a real map
  QList<int> distinctNames;  // the sizes of the growth series
  QList<int> refillEntries;  // the sizes of the table refill
  static CorpusScale full();
  static CorpusScale small();
};

// A folder of generated maps with the stock lists they are scanned against.
struct MapCorpus {
  std::unique_ptr<QTemporaryDir> dir;
  QString mapDir;
  QStringList bspMaps;  // file names in mapDir, in the map list's order
  QStringList mapMaps;
  qint64 bytes = 0;  // the size of all the files together
  QStringList stockSkies;
  QStringList stockSounds;
  QStringList stockTextures;
};

// Compiled maps and map sources of the sizes a finished level has (0.7 to 2.2 MB compiled, 2 MB
// of source), built on the real maps in tests/fixtures: their geometry lumps fill the compiled
// files, their entity text and brushes are the pattern of the generated ones. Textures come from
// a pool that many maps share (some in other letter case) and from each map's own folder;
// sounds and skies likewise. Half the sources end their lines with CR LF. The maps go to a
// temporary folder, or into folder/maps when a folder is given, where a later run finds them
// made already.
MapCorpus makeMixedCorpus(const CorpusScale& scale, const QString& folder = {});

// The files that ostrune-cli scan reads besides the maps: the settings, the stock lists and a
// map list naming the maps, in a folder app-<name> beside the corpus's maps, written on first
// use.
struct CommandFiles {
  QString appDir;
  QString mapList;
};
CommandFiles commandFiles(const MapCorpus& corpus, const QStringList& maps, const QString& name);

// Compiled maps that together name `distinct` textures, every one of them twice, none shared by
// two maps, so that each map's names fall all over the sorted package contents.
MapCorpus makeDistinctCorpus(int distinct);

// An installation with `entries` package entries in folders of 200, half of them existing as
// files, some of those spelled on disk in other letter case.
struct InstallCorpus {
  std::unique_ptr<QTemporaryDir> dir;
  QString installDir;
  QStringList entries;
};
InstallCorpus makeInstallCorpus(int entries);

}  // namespace ostrune::bench
