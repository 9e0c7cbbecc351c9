// SPDX-License-Identifier: MIT
// MS-DOS date-time stamps and their conversion to and from local time.
#include "zor/dos_time.h"

#include "files/file_system_platform.h"

namespace zor {
namespace {

constexpr int FirstYear = 1980;
constexpr int LastYear = 2107;  // the year field holds 0..127

constexpr TDosFields FirstMoment{FirstYear, 1, 1, 0, 0, 0};
constexpr TDosFields LastMoment{LastYear, 12, 31, 23, 59, 58};

}  // namespace

std::uint32_t PackDosDateTime(const TDosFields& fields) {
    // A stamp cannot say anything before 1980 or after 2107: such moments become the first or
    // last moment it can hold, never a wrapped-around year.
    if (fields.Year < FirstYear) return PackDosDateTime(FirstMoment);
    if (fields.Year > LastYear) return PackDosDateTime(LastMoment);
    const auto field = [](int value, unsigned bits) { return static_cast<std::uint32_t>(value) & ((1u << bits) - 1u); };
    return field(fields.Year - FirstYear, 7) << 25 | field(fields.Month, 4) << 21 | field(fields.Day, 5) << 16 |
           field(fields.Hour, 5) << 11 | field(fields.Minute, 6) << 5 | field(fields.Second / 2, 5);
}

TDosFields UnpackDosDateTime(std::uint32_t stamp) {
    TDosFields fields;
    fields.Year = FirstYear + static_cast<int>(stamp >> 25 & 0x7F);
    fields.Month = static_cast<int>(stamp >> 21 & 0x0F);
    fields.Day = static_cast<int>(stamp >> 16 & 0x1F);
    fields.Hour = static_cast<int>(stamp >> 11 & 0x1F);
    fields.Minute = static_cast<int>(stamp >> 5 & 0x3F);
    fields.Second = static_cast<int>(stamp & 0x1F) * 2;
    return fields;
}

std::uint32_t DosDateTimeFromTime(std::time_t t) {
    std::tm local{};
    if (!fs::LocalTimeOf(t, local)) {
        // Only times far outside any calendar fail here.
        return PackDosDateTime(t < 0 ? FirstMoment : LastMoment);
    }
    TDosFields fields;
    fields.Year = local.tm_year + 1900;
    fields.Month = local.tm_mon + 1;
    fields.Day = local.tm_mday;
    fields.Hour = local.tm_hour;
    fields.Minute = local.tm_min;
    fields.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    return PackDosDateTime(fields);
}

std::time_t TimeFromDosDateTime(std::uint32_t stamp) {
    // Fields a stamp can hold but a calendar cannot (month 0, 31 February, hour 25) are carried
    // over by mktime as it does for any out-of-range field.
    const TDosFields fields = UnpackDosDateTime(stamp);
    std::tm local{};
    local.tm_year = fields.Year - 1900;
    local.tm_mon = fields.Month - 1;
    local.tm_mday = fields.Day;
    local.tm_hour = fields.Hour;
    local.tm_min = fields.Minute;
    local.tm_sec = fields.Second;
    local.tm_isdst = -1;  // let the zone's rules decide summer time
    return std::mktime(&local);
}

}  // namespace zor
