/*
 * Walks a JSON text once from front to back with a single cursor, checking the grammar as callers
 * pull values. The caller looks at the next token and calls the matching read method, which
 * expects the cursor on that token's first byte; containers are opened with a begin method and
 * then stepped until End. The cursor, the depth, the first-item flag and the scratch buffer are
 * shared by all nesting levels. A failure is recorded once with its position, and false or
 * Step::Failed then travels up through the callers.
 */
#include "json/reader.h"

#include "util/ascii.h"
#include "util/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>


namespace json {

namespace {

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a byte could start some JSON value, for telling "key must be a
// string" (a value of the wrong kind) from "expected `"`" (no value at all).
bool starts_value(char c)
{
    return detail::token_table[static_cast<unsigned char>(c)] != Token::Other;
}

}

// Lines are counted only when an error is recorded, by rescanning from the start. The column is
// the number of bytes from the line's start to the offset, so a multi-byte character counts more
// than once. Methods that reject a byte step over it before failing, which makes the column of
// that byte count from 1: a lone `x` is reported at column 1.
std::string Reader::with_position(std::string_view message, std::size_t offset) const
{
    char const* at = m_begin + std::min(offset, static_cast<std::size_t>(m_end - m_begin));
    std::size_t line = 1;
    char const* line_start = m_begin;
    for (char const* p = m_begin; p < at; ++p) {
        if (*p == '\n') {
            ++line;
            line_start = p + 1;
        }
    }
    return fmt::format("{} at line {} column {}", message, line, at - line_start);
}

bool Reader::fail(std::string_view message)
{
    return fail_at(offset(), Error { std::string(message) });
}

bool Reader::fail(Error error)
{
    return fail_at(offset(), std::move(error));
}

bool Reader::fail_at(std::size_t at, Error error)
{
    // The first failure is the one reported; a caller that carries on after
    // a failure must not replace it.
    if (!m_failed) {
        m_failed = true;
        m_error.message = with_position(error.message, at);
    }
    return false;
}

bool Reader::begin_object()
{
    ++m_cur; // the '{' that peek() saw
    // Exactly max_depth open containers are allowed. The limit also bounds the recursion of
    // skip_value, which would otherwise exhaust the stack on deeply nested input.
    if (++m_depth > max_depth)
        return fail("recursion limit exceeded");
    // No comma is due before the first member.
    m_first = true;
    return true;
}

bool Reader::begin_array()
{
    ++m_cur; // the '[' that peek() saw
    if (++m_depth > max_depth)
        return fail("recursion limit exceeded");
    m_first = true;
    return true;
}

Step Reader::next_member(std::string_view& key)
{
    return next_member(key, {});
}

// `{1:2}` gives "key must be a string" at column 2, because 1 could start a value.
Step Reader::key_not_a_string(char c)
{
    ++m_cur;
    return fail_step(starts_value(c) ? "key must be a string" : "expected `\"`");
}

// The key may end up as a view into m_scratch, so it has to be used or copied before another
// string is decoded.
bool Reader::scan_key(std::string_view& key)
{
    ++m_cur;
    return scan_string<true>(&key);
}

// Item leaves the cursor on the element's first byte, and the caller must read or skip exactly one
// value before calling again. End has already consumed the bracket and lowered the depth.
Step Reader::next_element()
{
    skip_whitespace();
    if (m_cur == m_end)
        return fail_step("EOF while parsing a list");
    char c = *m_cur;
    if (m_first) {
        // One flag serves all levels, so it must be cleared even when the array is empty. In
        // `[[],1]` the inner array ends with the flag off, and the outer one then rightly expects
        // a comma.
        m_first = false;
        if (c == ']') {
            ++m_cur;
            --m_depth;
            return Step::End;
        }
        // In `[,1]` the comma is returned as an item too; reading the value then reports it.
        return Step::Item;
    }
    if (c == ']') {
        ++m_cur;
        --m_depth;
        return Step::End;
    }
    ++m_cur;
    if (c != ',')
        return fail_step("expected `,` or `]`");
    skip_whitespace();
    if (m_cur == m_end)
        return fail_step("EOF while parsing a value");
    // Caught here so that `[1,]` is named a trailing comma at column 4 instead of a missing value.
    if (*m_cur == ']') {
        ++m_cur;
        return fail_step("trailing comma");
    }
    return Step::Item;
}

// Ends an array whose elements the caller read by count, where next_element would have accepted
// further ones.
bool Reader::close_array()
{
    skip_whitespace();
    if (m_cur == m_end)
        return fail("EOF while parsing a list");
    // Cleared for the enclosing container, whose first item is this array at the latest.
    m_first = false;
    if (*m_cur == ']') {
        ++m_cur;
        --m_depth;
        return true;
    }
    // Whatever follows the last field is too much. A comma is looked past,
    // so that "[1,]" is named by its closing bracket and "[1,2]" by the
    // first byte of the element it brings.
    if (*m_cur == ',') {
        ++m_cur;
        skip_whitespace();
        if (m_cur != m_end && *m_cur == ']') {
            ++m_cur;
            return fail("trailing comma");
        }
    }
    // At the end of the text there is no byte left to step over.
    if (m_cur != m_end)
        ++m_cur;
    return fail("trailing characters");
}

bool Reader::read_string(std::string_view& out)
{
    ++m_cur; // the opening quote
    return scan_string<true>(&out);
}

// Copies the text, so the result outlives both the input and the scratch buffer.
bool Reader::read_string_slow(std::string& out)
{
    std::string_view view;
    ++m_cur;
    if (!scan_string<true>(&view))
        return false;
    out = std::string(view.data(), view.size());
    return true;
}

// Scans from just after the opening quote to just past the closing one. With Decode the result is
// a slice of the input as long as no escape occurs, and otherwise a view of m_scratch that the
// next decoded string overwrites; m_last_slice tells which. Without Decode the same checks run but
// nothing is stored, so out may be null.
template<bool Decode>
bool Reader::scan_string(std::string_view* out)
{
    char const* start = m_cur;
    bool decoding = false;
    for (;;) {
        char const* run = m_cur;
        m_cur = detail::skip_plain(m_cur, m_end);
        if constexpr (Decode) {
            // The plain run is saved before the stopping byte is examined, which keeps the decoded
            // text in order.
            if (decoding)
                m_scratch.append(run, m_cur);
        }
        if (m_cur == m_end)
            return fail("EOF while parsing a string");
        auto c = static_cast<unsigned char>(*m_cur);
        if (c == '"') {
            if constexpr (Decode) {
                if (decoding) {
                    *out = m_scratch;
                    m_last_slice = false;
                } else {
                    *out = std::string_view(start, static_cast<std::size_t>(m_cur - start));
                    m_last_slice = true;
                }
            }
            ++m_cur;
            return true;
        }
        if (c >= 0x80) {
            char const* sequence = m_cur;
            if (!scan_utf8())
                return false;
            if constexpr (Decode) {
                if (decoding)
                    m_scratch.append(sequence, m_cur);
            }
            continue;
        }
        if (c == '\\') {
            if constexpr (Decode) {
                // The first escape switches from slicing to copying. For `ab\ncd` the scratch
                // starts as "ab", scan_escape adds the newline and the next round appends "cd".
                if (!decoding) {
                    decoding = true;
                    m_scratch.assign(start, m_cur);
                }
            }
            if (!scan_escape<Decode>())
                return false;
            continue;
        }
        // Raw control bytes, a literal newline or tab included, must be written as escapes.
        ++m_cur;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

template<bool Decode>
bool Reader::scan_escape()
{
    ++m_cur; // the backslash
    if (m_cur == m_end)
        return fail("EOF while parsing a string");
    // The letter is consumed before it is judged, so an invalid escape is reported at that letter.
    char c = *m_cur++;
    char plain = 0;
    switch (c) {
    case '"':
        plain = '"';
        break;
    case '\\':
        plain = '\\';
        break;
    case '/':
        plain = '/';
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u': {
        std::uint32_t cp;
        if (!scan_hex4(cp))
            return false;
        // A low surrogate cannot come first; it is valid only as the second half of a pair.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return fail("invalid unicode code point");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_cur == m_end)
                return fail("EOF while parsing a string");
            if (*m_cur != '\\') {
                ++m_cur;
                return fail("lone leading surrogate in hex escape");
            }
            // With just the backslash left, m_cur[1] below would read past the end.
            if (m_cur + 1 == m_end) {
                ++m_cur;
                return fail("EOF while parsing a string");
            }
            if (m_cur[1] != 'u') {
                m_cur += 2;
                return fail("lone leading surrogate in hex escape");
            }
            m_cur += 2;
            std::uint32_t low;
            if (!scan_hex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return fail("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if constexpr (Decode)
            util::append_utf8(m_scratch, cp);
        return true;
    }
    default:
        return fail("invalid escape");
    }
    if constexpr (Decode)
        m_scratch += plain;
    return true;
}

// Takes exactly four digits, shifting each in from the right: `00e9` gives 0xE9. A bad digit and
// the end of the text share one message.
bool Reader::scan_hex4(std::uint32_t& out)
{
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_cur == m_end)
            return fail("unexpected end of hex escape");
        int digit = util::hex_digit_value(*m_cur++);
        if (digit < 0)
            return fail("unexpected end of hex escape");
        out = (out << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// Checks one UTF-8 sequence that starts with a byte of 0x80 or above and
// steps over it. On a fault the position stays just past the offending byte,
// which is where the error message points.
bool Reader::scan_utf8()
{
    auto sequence = util::read_utf8_sequence(std::string_view(m_cur, static_cast<std::size_t>(m_end - m_cur)));
    switch (sequence.fault) {
    case util::Utf8Fault::None:
        m_cur += sequence.length;
        return true;
    case util::Utf8Fault::Truncated:
        m_cur = m_end;
        return fail("EOF while parsing a string");
    case util::Utf8Fault::BadLead:
        ++m_cur;
        break;
    case util::Utf8Fault::BadContinuation:
        m_cur += sequence.length + 1;
        break;
    }
    return fail("invalid unicode code point");
}

// The cursor must be on a minus sign or a digit, since the first byte is read without an end
// check. The grammar is checked by hand because from_chars would accept forms JSON forbids, such
// as `01` or `1.`. Integers that fit are built from the digits collected on the way; the rest goes
// to from_chars as a double.
bool Reader::read_number(Number& out)
{
    char const* start = m_cur;
    char const* p = m_cur;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Moves the cursor past the offending byte, or to the end of the text if there is none: `-x`
    // is reported at column 2.
    auto invalid = [&] {
        m_cur = p == m_end ? p : p + 1;
        return fail("invalid number");
    };
    if (p == m_end || !is_digit(*p))
        return invalid();

    std::uint64_t mantissa = 0;
    bool overflow = false;
    bool integer_part_zero = false;
    int integer_digits = 0;
    if (*p == '0') {
        integer_part_zero = true;
        ++p;
        if (p != m_end && is_digit(*p))
            return invalid();
    } else {
        while (p != m_end && is_digit(*p)) {
            auto digit = static_cast<std::uint64_t>(*p - '0');
            // Tests for overflow before multiplying. 18446744073709551615 still passes, as
            // 1844674407370955161 is not above (max - 5) / 10; with a last digit of 6 the bound
            // drops by one and the flag is set. Digits are still counted afterwards, because the
            // magnitude estimate needs them.
            if (mantissa > (UINT64_MAX - digit) / 10)
                overflow = true;
            else if (!overflow)
                mantissa = mantissa * 10 + digit;
            ++integer_digits;
            ++p;
        }
    }

    bool is_float = false;
    int fraction_leading_zeros = 0;
    bool fraction_nonzero = false;
    if (p != m_end && *p == '.') {
        ++p;
        if (p == m_end || !is_digit(*p))
            return invalid();
        while (p != m_end && is_digit(*p)) {
            if (*p != '0')
                fraction_nonzero = true;
            else if (!fraction_nonzero)
                ++fraction_leading_zeros;
            ++p;
        }
        is_float = true;
    }
    long exponent = 0;
    if (p != m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p != m_end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == m_end || !is_digit(*p))
            return invalid();
        while (p != m_end && is_digit(*p)) {
            // Further digits are consumed but ignored once the exponent reaches a million, so it
            // stays below ten million and cannot overflow a long.
            if (exponent < 1000000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (exponent_negative)
            exponent = -exponent;
        is_float = true;
    }
    // Set before the conversion, so a range error points at the end of the number.
    m_cur = p;

    if (!is_float && !overflow) {
        if (!negative) {
            out = Number::from_unsigned(mantissa);
            return true;
        }
        if (mantissa == 0) {
            // Minus zero is a floating-point number, never an integer.
            out = Number::from_float(-0.0);
            return true;
        }
        // The lowest int64 has a magnitude one above INT64_MAX. Negating in unsigned arithmetic
        // avoids signed overflow at that limit; anything lower becomes a double.
        if (mantissa <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
            out = Number::from_integer(static_cast<std::int64_t>(0 - mantissa));
            return true;
        }
    }

    double value = 0;
    auto result = std::from_chars(start, p, value);
    if (result.ec == std::errc::result_out_of_range) {
        // The decimal exponent of the leading significant digit tells an
        // overflow from an underflow; the out-of-range band is far from zero
        // on either side, so the estimate cannot be wrong.
        bool all_zero = integer_part_zero && !fraction_nonzero;
        // 12e400 gives 400 + 2 - 1 = 401 and is rejected. 0.001e-400 gives -400 - 2 - 1 = -403 and
        // is read as zero, with its sign kept.
        long magnitude = integer_part_zero ? exponent - fraction_leading_zeros - 1 : exponent + integer_digits - 1;
        if (!all_zero && magnitude > 0)
            return fail("number out of range");
        value = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc()) {
        return fail("invalid number");
    }
    out = Number::from_float(value);
    return true;
}

// What follows the word is not looked at: in `truex` the word is accepted, and the x is left for
// the next step or finish() to reject.
bool Reader::read_literal(std::string_view word)
{
    for (char expected : word) {
        if (m_cur == m_end)
            return fail("EOF while parsing a value");
        if (*m_cur++ != expected)
            return fail("expected ident");
    }
    return true;
}

// Relies on the caller having seen a true or false token; any first byte but t is matched against
// "false".
bool Reader::read_bool(bool& out)
{
    if (*m_cur == 't') {
        out = true;
        return read_literal("true");
    }
    out = false;
    return read_literal("false");
}

bool Reader::read_null()
{
    return read_literal("null");
}

// Checks a skipped value as strictly as a read one, so a bad escape or a number out of range
// inside it still fails. Containers recurse, and the begin methods keep that within the depth
// limit.
bool Reader::skip_value()
{
    switch (peek()) {
    case Token::String:
        ++m_cur;
        return scan_string<false>(nullptr);
    case Token::Number: {
        Number ignored;
        return read_number(ignored);
    }
    case Token::True:
        return read_literal("true");
    case Token::False:
        return read_literal("false");
    case Token::Null:
        return read_literal("null");
    case Token::Object: {
        if (!begin_object())
            return false;
        std::string_view key;
        for (;;) {
            Step step = next_member(key);
            if (step == Step::End)
                return true;
            // The step or the nested call has already recorded the error, so nothing is added
            // here.
            if (step == Step::Failed || !skip_value())
                return false;
        }
    }
    case Token::Array: {
        if (!begin_array())
            return false;
        for (;;) {
            Step step = next_element();
            if (step == Step::End)
                return true;
            if (step == Step::Failed || !skip_value())
                return false;
        }
    }
    case Token::End:
        return fail("EOF while parsing a value");
    case Token::Other:
        break;
    }
    ++m_cur;
    return fail("expected value");
}

// Returns false on every path. A scalar is read in full first so that the message can name it and
// point to its end: `5` where a string was wanted gives "invalid type: integer `5`, expected a
// string". If that read fails, its syntax error is reported instead of the type error.
bool Reader::fail_unexpected(std::string_view expected)
{
    switch (peek()) {
    case Token::End:
        return fail("EOF while parsing a value");
    case Token::Other:
        ++m_cur;
        return fail("expected value");
    // A bracket is judged by looking at it, before it is taken: the error
    // stands where reading stood, in front of it.
    case Token::Object:
        return fail(invalid_type(describe_map, expected));
    case Token::Array:
        return fail(invalid_type(describe_sequence, expected));
    case Token::String: {
        std::string_view text;
        if (!read_string(text))
            return false;
        return fail(invalid_type(describe_string(text), expected));
    }
    case Token::Number: {
        Number number;
        if (!read_number(number))
            return false;
        return fail(invalid_type(number.describe(), expected));
    }
    case Token::True:
    case Token::False: {
        bool value;
        if (!read_bool(value))
            return false;
        return fail(invalid_type(describe_bool(value), expected));
    }
    case Token::Null:
        if (!read_null())
            return false;
        return fail(invalid_type(describe_null, expected));
    }
    return false;
}

// To be called after the top-level value, since the read methods stop right behind their value. `1
// 2` fails here at column 3, while trailing whitespace is accepted.
bool Reader::finish()
{
    skip_whitespace();
    if (m_cur == m_end)
        return true;
    ++m_cur;
    return fail("trailing characters");
}

}
