#pragma once

#include <stdexcept>
#include <string>

namespace ostrune::formats {

// Bytes that do not hold the record they should: a damaged, cut-short or foreign file, or one
// that could not be read. The text is UTF-8 and complete enough to show to the user as it
// stands.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ostrune::formats
