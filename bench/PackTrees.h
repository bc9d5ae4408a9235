#pragma once

#include <QString>
#include <QtGlobal>

namespace ostrune::bench {

// The trees that the packing benchmark packs, each generated once into its folder (with a
// marker that says it is complete) and reused by later runs. Every file lies below main/, as a
// map package's do.
enum class PackTree {
  Mixed,  // about 2,000 files and 200 MB: text-like, TGA-like and random data
  Large,  // one file of 1 GB: a text-like half, then a picture-like half
  Small,  // 20,000 small files, about 22 MB in all
};

struct TreeSummary {
  int files = 0;
  qint64 bytes = 0;
};

const char* treeName(PackTree tree);
// Makes the tree in folder unless it is there already.
TreeSummary ensureTree(PackTree tree, const QString& folder);

// A settings folder app for ostrune-cli pack: the tree as the game's install directory, empty
// stock lists, and an include list tree.kil that names every file of the tree, as a package's
// entries do. Returns app.
QString writePackSettings(const QString& app, const QString& tree);

}  // namespace ostrune::bench
