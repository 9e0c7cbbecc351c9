// SPDX-License-Identifier: MIT
#pragma once
// MS-DOS date-time stamps: date in the high 16 bits (year-1980, month, day), time in the
// low 16 bits (hour, minute, seconds/2), in local time.
#include <cstdint>
#include <ctime>

namespace zor {

struct TDosFields {
    int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

std::uint32_t PackDosDateTime(const TDosFields& fields);
TDosFields UnpackDosDateTime(std::uint32_t stamp);

// A time_t in local time as a stamp; times before 1980 or after 2107 are clamped to the
// first or last moment a stamp can hold. Odd seconds round down.
std::uint32_t DosDateTimeFromTime(std::time_t t);
// The stamp, read as local time.
std::time_t TimeFromDosDateTime(std::uint32_t stamp);

}  // namespace zor
