#include "formats/DosTime.h"

#include <ctime>

namespace ostrune::formats {

namespace {

// The moment of a calendar date and time read as local time, seconds since 1970 (UTC); nothing
// when the system cannot tell it.
std::optional<std::int64_t> localMoment(int year, int month, int day, int hour, int minute,
                                        int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // the date itself says whether summer time applies
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(t);
}

}  // namespace

std::optional<std::int64_t> dosTimeToUnix(std::uint16_t date, std::uint16_t time) {
  const int day = date & 0x1F;
  const int month = (date >> 5) & 0x0F;
  const int year = 1980 + (date >> 9);
  const int second = (time & 0x1F) * 2;
  const int minute = (time >> 5) & 0x3F;
  const int hour = time >> 11;
  if (day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return localMoment(year, month, day, hour, minute, second);
}

DosTimeRange::DosTimeRange()
    : first_(localMoment(1980, 1, 1, 0, 0, 0)), last_(localMoment(2107, 12, 31, 23, 59, 58)) {}

std::int64_t DosTimeRange::clamp(std::int64_t moment) const {
  if (first_ && moment < *first_) {
    return *first_;
  }
  if (last_ && moment > *last_) {
    return *last_;
  }
  return moment;
}

}  // namespace ostrune::formats
