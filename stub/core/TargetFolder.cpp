#include "TargetFolder.h"

namespace ostrune::sfx {

std::string joinPath(const std::vector<std::string>& path, char sep) {
  std::string joined;
  for (const std::string& part : path) {
    if (!joined.empty()) {
      joined += sep;
    }
    joined += part;
  }
  return joined;
}

}  // namespace ostrune::sfx
