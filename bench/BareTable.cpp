#include "BareTable.h"

#include <algorithm>
#include <filesystem>

namespace ostrune::bench::bare {

std::vector<Row> contentsTable(const std::string& installDir,
                               const std::vector<std::string>& entries) {
  std::vector<Row> rows;
  rows.reserve(entries.size());
  for (const std::string& entry : entries) {
    const std::string local = installDir + entry;
    const size_t slash = local.rfind('/');
    const std::string file = local.substr(slash + 1);
    const size_t dot = file.rfind('.');
    std::error_code error;
    rows.push_back({file.substr(0, dot), dot == std::string::npos ? "" : file.substr(dot + 1),
                    local.substr(0, slash), std::filesystem::is_regular_file(local, error)});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.name < b.name; });
  return rows;
}

}  // namespace ostrune::bench::bare
