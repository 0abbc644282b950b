/*
 * Works out how a conversation's rows look, from plain message data and without drawing anything.
 * row_shape compares a message with the shown ones before it, and its result goes into row_version
 * together with the message's content. The label functions turn stored day and call texts into
 * what the reader sees. No state is kept between calls, so the muted set and the marker must come
 * in through RowRules each time.
 */
#include "views/chat/timeline_rows.h"


#include <algorithm>
#include <cctype>
#include <ctime>
#include <fmt/format.h>

namespace chat {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Shape and digits are checked before any stoi, so stoi cannot throw here and signs or blanks are
// refused. The final ok() turns away dates that do not exist, such as 2026-02-30.
std::optional<std::chrono::year_month_day> parse_day(std::string_view label)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (label.size() != 10 || label[4] != '-' || label[7] != '-')
        return std::nullopt;
    for (std::size_t i = 0; i < label.size(); ++i)
        if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(label[i])))
            return std::nullopt;
    y = std::stoi(std::string(label.substr(0, 4)));
    m = static_cast<unsigned>(std::stoi(std::string(label.substr(5, 2))));
    d = static_cast<unsigned>(std::stoi(std::string(label.substr(8, 2))));
    std::chrono::year_month_day day { std::chrono::year { y }, std::chrono::month { m }, std::chrono::day { d } };
    if (!day.ok())
        return std::nullopt;
    return day;
}

// Counts the bytes that do not continue a UTF-8 sequence (continuation bytes are 10xxxxxx), so "é"
// is two bytes but one character.
std::size_t char_count(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

void mix(std::uint64_t& h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

}

// The user's own messages stay visible even if their id is in the muted set; a null set hides
// nobody.
bool is_hidden(app::TimelineMessage const& message, RowRules const& rules)
{
    return !message.mine && rules.muted && rules.muted->contains(message.sender_id);
}

// The index must lie within messages. A hidden message returns early with its other flags false.
RowShape row_shape(app::Timeline const& messages, std::size_t index, RowRules const& rules)
{
    RowShape shape;
    auto const& message = messages[index];
    if (is_hidden(message, rules)) {
        shape.hidden = true;
        return shape;
    }
    app::TimelineMessage const* previous = nullptr;
    for (std::size_t i = index; i-- > 0;) {
        if (!is_hidden(messages[i], rules)) {
            previous = &messages[i];
            break;
        }
    }
    shape.marker = rules.marker_id && *rules.marker_id == message.id;
    // The day compared with is the last one a message named: a message
    // whose date could not be read does not start the day again.
    std::string_view previous_day;
    for (std::size_t i = index; i-- > 0;) {
        if (!is_hidden(messages[i], rules) && !messages[i].day_label.empty()) {
            previous_day = messages[i].day_label;
            break;
        }
    }
    // With the labels 2026-03-03, empty, 2026-03-03, the third row is compared with the first and
    // gets no separator. The first dated row meets an empty previous_day and always gets one.
    shape.day_separator = !message.day_label.empty() && message.day_label != previous_day;
    // A previous row that starts under its own separator still names its
    // sender; only call rows leave no sender behind.
    std::string_view previous_sender = (previous && !previous->is_call) ? std::string_view(previous->sender_id) : "";
    // An empty previous_sender means there is no shown row before or that it is a call, and both
    // start a new group.
    shape.continues_group = !shape.marker && !shape.day_separator && !message.is_call && !previous_sender.empty()
        && previous_sender == message.sender_id;
    return shape;
}

std::string day_separator_text(std::string_view day_label, std::chrono::year_month_day today)
{
    auto day = parse_day(day_label);
    if (!day)
        return std::string(day_label);
    // Subtracting sys_days counts calendar days across month ends: 2026-02-28 seen on 2026-03-01
    // gives 1, "Yesterday". A future date gives a negative number and is written out.
    auto diff = (std::chrono::sys_days(today) - std::chrono::sys_days(*day)).count();
    if (diff == 0)
        return "Today";
    if (diff == 1)
        return "Yesterday";
    static constexpr char const* months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    return fmt::format("{} {}, {}", months[static_cast<unsigned>(day->month()) - 1],
        static_cast<unsigned>(day->day()), static_cast<int>(day->year()));
}

std::chrono::year_month_day local_today()
{
    // tm counts years from 1900 and months from 0, hence the two corrections below.
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    return { std::chrono::year { tm.tm_year + 1900 }, std::chrono::month { static_cast<unsigned>(tm.tm_mon + 1) },
        std::chrono::day { static_cast<unsigned>(tm.tm_mday) } };
}

std::string call_row_label(std::string_view text)
{
    auto lower = lower_ascii(text);
    if (lower == "declined call")
        return "Declined call";
    if (lower == "missed call")
        return "Missed call";
    // The bytes C2 B7 are the middle dot in UTF-8. "call · 3:12" becomes "Voice call · 3:12";
    // other casings of this prefix are left as they stand.
    for (std::string_view prefix : { std::string_view("Call \xC2\xB7 "), std::string_view("call \xC2\xB7 ") })
        if (text.starts_with(prefix))
            return fmt::format("Voice call \xC2\xB7 {}", text.substr(prefix.size()));
    return std::string(text);
}

// Looser than call_row_label: the word may stand anywhere, so "Missed call from Ann" counts as
// failed though its label stays unchanged.
bool is_failed_call(std::string_view text)
{
    auto lower = lower_ascii(text);
    return lower.find("missed") != std::string::npos || lower.find("declined") != std::string::npos;
}

std::vector<std::string> mention_names(std::vector<std::string> names)
{
    // all_of is true for an empty range, so empty names go together with the blank ones.
    std::erase_if(names, [](std::string const& name) {
        return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); });
    });
    std::stable_sort(names.begin(), names.end(),
        [](std::string const& a, std::string const& b) { return char_count(a) > char_count(b); });
    // unique compares neighbours only: Ann, Ann, Bob becomes Ann, Bob, while Ann, Bob, Ann stays
    // as it is.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::uint64_t row_version(app::TimelineMessage const& message, RowShape const& shape, std::uint64_t extra)
{
    std::uint64_t h = std::hash<std::string> {}(message.text);
    mix(h, std::hash<std::string> {}(message.day_label));
    mix(h, message.files.size());
    mix(h, message.reactions.size());
    for (auto const& r : message.reactions)
        mix(h, std::hash<std::string> {}(r.emoji) ^ r.user_ids.size());
    // Each flag has a bit of its own, so two different sets of flags cannot give the same number
    // here.
    mix(h, (message.edited ? 1u : 0u) | (message.deleted ? 2u : 0u) | (shape.day_separator ? 4u : 0u)
            | (shape.marker ? 8u : 0u) | (shape.continues_group ? 16u : 0u) | (shape.hidden ? 32u : 0u));
    mix(h, extra);
    return h;
}

}
