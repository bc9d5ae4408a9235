#pragma once

#include <cstdint>
#include <string>

namespace ostrune::sfx {

// A size as the user reads it: "12 bytes", "3.4 KB", "12.0 MB", "1.5 GB".
std::string formatSize(std::uint64_t bytes);

}  // namespace ostrune::sfx
