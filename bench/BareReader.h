#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// The yardsticks of the scan and the table refill: plain C++ with nothing but the standard
// library, doing the least work that gives the same answer on the benchmark corpora (which hold
// plain ASCII names). They are no reference for edge cases: they skip every check that the
// generated files do not need.
namespace ostrune::bench::bare {

// The stock lists, lower-cased.
struct StockNames {
  std::unordered_set<std::string> skies;
  std::unordered_set<std::string> sounds;
  std::unordered_set<std::string> textures;
};

// The package entries of the maps (file names in mapDir) with the default scan options: each
// map's compiled file, its sky images, textures and sounds that the stock lists do not name.
// Repeats are dropped without regard to ASCII letter case, the spelling met first staying; the
// result is sorted by its lower-cased bytes.
std::vector<std::string> scanMaps(const std::string& mapDir, const std::vector<std::string>& maps,
                                  const StockNames& stock);

// One row of the contents table.
struct Row {
  std::string name;
  std::string type;
  std::string directory;
  bool exists;
};

// The contents table of the entries under installDir: the cells of each entry and whether its
// file exists (one stat each, letter case counted), sorted by name with equal names in entry
// order.
std::vector<Row> contentsTable(const std::string& installDir,
                               const std::vector<std::string>& entries);

}  // namespace ostrune::bench::bare
