#pragma once

#include <cstdint>
#include <optional>

namespace ostrune::formats {

// The moment that a zip entry's MS-DOS date and time give, read as local time, in seconds since
// 1970 (UTC). Nothing for a date or time that no calendar has (month 0, hour 25).
std::optional<std::int64_t> dosTimeToUnix(std::uint16_t date, std::uint16_t time);

// The moments (seconds since 1970, UTC) that an MS-DOS date and time can hold, read as local
// time: 1980-01-01 00:00:00 to 2107-12-31 23:59:58. Each end is looked up in the system's time
// zone once, when the range is made: the C library reads the zone's file again at each look-up,
// which costs a system call or two per entry of an archive.
class DosTimeRange {
 public:
  DosTimeRange();
  // The moment moved into the range: a file dated outside it is stored at the nearer end, not
  // at a date that the field's overflow would give (2150 as 2022).
  std::int64_t clamp(std::int64_t moment) const;

 private:
  std::optional<std::int64_t> first_;
  std::optional<std::int64_t> last_;
};

}  // namespace ostrune::formats
