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

// Bytes that hold a record this reader knows and cannot handle, rather than a damaged one: an
// encrypted entry, a compression method it does not have, an archive split over several files.
class UnsupportedFormat : public FormatError {
 public:
  explicit UnsupportedFormat(const std::string& message) : FormatError(message) {}
};

}  // namespace ostrune::formats
