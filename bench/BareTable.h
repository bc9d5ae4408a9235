#pragma once

#include <string>
#include <vector>

// The yardstick of the table refill: plain C++ with nothing but the standard library, doing the
// least work that gives the same answer on the benchmark's installation (plain ASCII names).
namespace ostrune::bench::bare {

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
