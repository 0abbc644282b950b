#include "ui/rich/split_runs.h"

#include "ui/core/text/utf8.h"
#include "ui/rich/emoji_codes.h"

#include <unicode/uchar.h>

#include <array>
#include <vector>

namespace rich {

namespace {

// A cluster never runs longer than this many code points; the longest
// joined sequences in the table are five.
constexpr size_t max_cluster = 12;

bool is_white_space(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_trailing_punctuation(char c)
{
    switch (c) {
    case ')':
    case ']':
    case ',':
    case '.':
    case '!':
    case ';':
    case '?':
    case ':':
        return true;
    default:
        return false;
    }
}

// A name is only mentioned when it is not the start of a longer word.
bool continues_word(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return false;
    if (text[pos] == '_')
        return true;
    char32_t c = ui::utf8::decode(text, pos);
    return u_isalnum(static_cast<UChar32>(c));
}

// The end of a link candidate that starts at `begin`: the first white space
// or '<', or the end of the text.
size_t candidate_end(std::string_view text, size_t begin)
{
    size_t pos = begin;
    while (pos < text.size()) {
        if (text[pos] == '<')
            return pos;
        size_t next = pos;
        if (is_white_space(ui::utf8::decode(text, next)))
            return pos;
        pos = next;
    }
    return pos;
}

void flush_text(std::string& buffer, Runs& runs)
{
    if (buffer.empty())
        return;
    runs.push_back({ Run::Text { std::move(buffer) } });
    buffer.clear();
}

bool may_start_cluster(char32_t c, char32_t next)
{
    if (c == 0xA9 || c == 0xAE || c >= 0x203C)
        return true;
    bool keycap_base = c == '#' || c == '*' || (c >= '0' && c <= '9');
    return keycap_base && (next == 0x20E3 || next == 0xFE0F);
}

bool extends_cluster(char32_t c)
{
    return c == 0x200D || c == 0x20E3 || c == 0xFE0F || c >= 0x2000;
}

}

std::string run_text(Run const& run)
{
    struct Visitor {
        std::string operator()(Run::Text const& r) const { return r.text; }
        std::string operator()(Run::Link const& r) const { return r.url; }
        std::string operator()(Run::Mention const& r) const { return "@" + r.name; }
        std::string operator()(Run::Emoji const& r) const { return r.text; }
    };
    return std::visit(Visitor {}, run.value);
}

Runs split_runs(std::string_view text, std::span<std::string const> names, std::string_view own_name)
{
    Runs runs;
    while (!text.empty()) {
        size_t secure = text.find("https://");
        size_t plain = text.find("http://");
        size_t p = std::min(secure, plain);
        if (p == std::string_view::npos) {
            split_mentions(text, names, own_name, runs);
            break;
        }
        split_mentions(text.substr(0, p), names, own_name, runs);
        size_t end = candidate_end(text, p);
        auto candidate = text.substr(p, end - p);
        auto trimmed = candidate;
        while (!trimmed.empty() && is_trailing_punctuation(trimmed.back()))
            trimmed.remove_suffix(1);
        if (trimmed.size() >= 8 && trimmed != "https://") {
            runs.push_back({ Run::Link { std::string(trimmed) } });
            text.remove_prefix(p + trimmed.size());
        } else {
            // A bare scheme is no address; it stays ordinary text.
            split_mentions(candidate, names, own_name, runs);
            text.remove_prefix(end);
        }
    }
    return runs;
}

void split_mentions(std::string_view text, std::span<std::string const> names, std::string_view own_name, Runs& runs)
{
    std::string buffer;
    size_t pos = 0;
    while (true) {
        size_t at = text.find('@', pos);
        if (at == std::string_view::npos) {
            buffer.append(text.substr(pos));
            split_emoji(buffer, runs);
            return;
        }
        buffer.append(text.substr(pos, at - pos));
        auto after = text.substr(at + 1);
        std::string const* match = nullptr;
        // The first name in the caller's order wins, not the longest, so
        // the caller decides which of two overlapping names is meant.
        for (auto const& name : names) {
            if (name.empty() || !after.starts_with(name))
                continue;
            if (continues_word(after, name.size()))
                continue;
            match = &name;
            break;
        }
        if (!match) {
            buffer.push_back('@');
            pos = at + 1;
            continue;
        }
        split_emoji(buffer, runs);
        buffer.clear();
        runs.push_back({ Run::Mention { *match, *match == own_name } });
        pos = at + 1 + match->size();
    }
}

void split_emoji(std::string_view text, Runs& runs)
{
    // Code points with the byte offset each starts at, plus the end offset,
    // so that every piece is copied from the text byte for byte (malformed
    // bytes included). The lists are kept between calls: every message in
    // view is split again in every frame.
    thread_local std::vector<char32_t> points;
    thread_local std::vector<size_t> offsets;
    points.clear();
    offsets.clear();
    for (size_t pos = 0; pos < text.size();) {
        offsets.push_back(pos);
        points.push_back(ui::utf8::decode(text, pos));
    }
    offsets.push_back(text.size());

    std::string buffer;
    size_t i = 0;
    while (i < points.size()) {
        char32_t next = i + 1 < points.size() ? points[i + 1] : 0;
        if (!may_start_cluster(points[i], next)) {
            buffer.append(text.substr(offsets[i], offsets[i + 1] - offsets[i]));
            ++i;
            continue;
        }
        size_t length = 1;
        while (length < max_cluster && i + length < points.size() && extends_cluster(points[i + length]))
            ++length;
        size_t found = 0;
        std::optional<std::string_view> code;
        for (size_t f = length; f >= 1; --f) {
            if (points[i + f - 1] == 0x200D)
                continue;
            code = emoji_code(std::span(points).subspan(i, f));
            if (code) {
                found = f;
                break;
            }
        }
        if (!code) {
            buffer.append(text.substr(offsets[i], offsets[i + 1] - offsets[i]));
            ++i;
            continue;
        }
        flush_text(buffer, runs);
        runs.push_back({ Run::Emoji { std::string(text.substr(offsets[i], offsets[i + found] - offsets[i])), *code } });
        i += found;
    }
    flush_text(buffer, runs);
}

}
