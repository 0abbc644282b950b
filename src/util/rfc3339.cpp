/*
 * Turns timestamp text into a system clock instant in one left-to-right pass. The small readers
 * share an offset that moves past each accepted part, and the first mismatch ends the parse with
 * no result. Once the fields are range-checked, the date becomes a day count, the time of day is
 * added, and the zone offset is subtracted to reach UTC.
 */
#include "util/rfc3339.h"

#include <cstdint>

namespace util {

namespace {

// Needs exactly count digits; on failure neither offset nor out is changed. The counts used here
// are at most 4, so value cannot overflow.
bool read_digits(std::string_view text, std::size_t& offset, std::size_t count, int& out)
{
    if (offset + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[offset + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    offset += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& offset, char c)
{
    if (offset >= text.size() || text[offset] != c)
        return false;
    ++offset;
    return true;
}

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month == 2 && is_leap_year(year))
        return 29;
    return days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    year -= month <= 2;
    std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
    auto const year_of_era = static_cast<unsigned>(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 306 for January.
    unsigned const day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era is 400 years, or 146097 days. The last term moves day 0 to 1970-01-01, for which the
    // sum is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

}

std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text)
{
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!read_digits(text, at, 4, year) || !expect(text, at, '-') || !read_digits(text, at, 2, month)
        || !expect(text, at, '-') || !read_digits(text, at, 2, day))
        return std::nullopt;
    if (at >= text.size() || (text[at] != 'T' && text[at] != 't' && text[at] != ' '))
        return std::nullopt;
    ++at;
    if (!read_digits(text, at, 2, hour) || !expect(text, at, ':') || !read_digits(text, at, 2, minute)
        || !expect(text, at, ':') || !read_digits(text, at, 2, second))
        return std::nullopt;
    // The month range is tested before days_in_month(), which indexes its table by month. Second
    // 60 passes as a leap second and is folded further down.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;

    std::int64_t nanoseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the ninth cannot be represented and are ignored.
            if (digits < 9)
                nanoseconds = nanoseconds * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales the fraction to nine digits: ".25" is read as 25 and multiplied by ten seven
        // times, giving 250000000.
        for (std::size_t i = digits; i < 9; ++i)
            nanoseconds *= 10;
    }

    if (at >= text.size())
        return std::nullopt;
    int offset_minutes = 0;
    char sign = text[at++];
    if (sign == 'Z' || sign == 'z') {
        offset_minutes = 0;
    } else if (sign == '+' || sign == '-') {
        int offset_hours = 0, offset_mins = 0;
        if (!read_digits(text, at, 2, offset_hours) || !expect(text, at, ':') || !read_digits(text, at, 2, offset_mins))
            return std::nullopt;
        if (offset_hours > 23 || offset_mins > 59)
            return std::nullopt;
        offset_minutes = (offset_hours * 60 + offset_mins) * (sign == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    // A leap second is read as the last second of its minute.
    if (second == 60)
        second = 59;
    // A positive offset means local time is ahead of UTC, so it is subtracted: 12:00+02:00 becomes
    // 10:00 UTC.
    std::int64_t seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400
        + hour * 3600 + minute * 60 + second - offset_minutes * 60;
    using Clock = std::chrono::system_clock;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

}
