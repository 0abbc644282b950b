#pragma once

// The streaming pull reader over UTF-8 JSON text: the text path. Records are
// read straight from it (see json/record.h); the buffered value is built
// from it (see json/value.h). It never builds anything itself: strings come
// out as slices of the text, and only a string holding an escape is decoded,
// into a scratch buffer that the next read reuses.
//
// Errors are sticky. Every reading call returns false (or Step::Failed) on
// failure and keeps the error, with the position suffix " at line {} column
// {}" already attached; the caller stops and hands `take_error()` up. The
// line counts from 1; the column counts the bytes of that line up to and
// including the last byte the reader examined, so an error at the very start
// of the text is at line 1 column 0 and an unexpected byte is named by its
// own column.
//
// Malformed text gives these messages:
//   "EOF while parsing a value"      the text ends where a value must come:
//                                    an empty text, after a colon, after a
//                                    comma in an array, inside a literal or
//   "EOF while parsing a list"       the text ends inside an array
//   "EOF while parsing an object"    the text ends inside an object (also
//                                    after a comma, where a key must come)
//   "EOF while parsing a string"     the text ends inside a string, except
//                                    inside the four digits of a \u escape
//   "expected `:`", "expected `,` or `]`", "expected `,` or `}`"
//   "expected ident"                 a misspelled true, false or null
//   "expected value"                 a byte that cannot start a value
//   "key must be a string"           an object key that is another JSON value
//   "expected `\"`"                  an object key that is no JSON value at
//                                    all, such as a bare word
//   "trailing comma", "trailing characters"
//   "invalid number"                 a malformed number, also one cut short
//                                    by the end of the text ("-", "1.", "1e")
//                                    and one with a leading zero ("01")
//   "number out of range"            too large even as a double; a number too
//                                    small for a double reads as zero
//   "recursion limit exceeded"       more than 128 nested arrays and objects,
//                                    skipped values included
//   "control character (\u0000-\u001F) found while parsing a string"
//
// Escapes inside strings, one mapping for every case:
//   \" \\ \/ \b \f \n \r \t          the character
//   \ followed by any other byte     "invalid escape"
//   \u and fewer than four hex digits, whatever stands in place of the
//   missing ones (another byte or the end of the text)
//                                    "unexpected end of hex escape"
//   \u with a low surrogate (DC00-DFFF) that follows no high one
//                                    "invalid unicode code point"
//   \u with a high surrogate (D800-DBFF) that is not followed by a \u escape
//   holding a low surrogate          "lone leading surrogate in hex escape"
//   the end of the text right after the backslash or after a complete high
//   surrogate                        "EOF while parsing a string"
//   \u0000                           a NUL byte in the text
// Raw bytes inside strings must be valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); any other byte sequence gives
// "invalid unicode code point", so every text handed out is valid UTF-8.

#include "json/error.h"
#include "json/number.h"
#include "json/scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

// What the next value is, judged by its first byte.
enum class Token : std::uint8_t {
    Object,
    Array,
    String,
    Number,
    True,
    False,
    Null,
    End,   // the text has ended
    Other, // a byte that cannot start a value
};

namespace detail {

constexpr std::array<Token, 256> make_token_table()
{
    std::array<Token, 256> table {};
    table.fill(Token::Other);
    table['{'] = Token::Object;
    table['['] = Token::Array;
    table['"'] = Token::String;
    table['-'] = Token::Number;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = Token::Number;
    table['t'] = Token::True;
    table['f'] = Token::False;
    table['n'] = Token::Null;
    return table;
}

inline constexpr std::array<Token, 256> token_table = make_token_table();

}

// The result of asking for the next member or element.
enum class Step : std::uint8_t {
    Item,   // there is one; read its value next
    End,    // the container ended (its closing bracket is consumed)
    Failed, // the reader holds an error
};

class Reader {
public:
    // Arrays and objects nested deeper than this fail.
    static constexpr std::uint32_t max_depth = 128;

    explicit Reader(std::string_view text)
        : m_begin(text.data())
        , m_cur(text.data())
        , m_end(text.data() + text.size())
    {
    }

    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    // Skips whitespace (space, tab, line feed, carriage return) and tells
    // what comes next. Never fails.
    Token peek()
    {
        skip_whitespace();
        if (m_cur == m_end)
            return Token::End;
        return detail::token_table[static_cast<unsigned char>(*m_cur)];
    }

    // Containers. Call begin_object after peek() gave Token::Object, then
    // next_member until it gives Step::End; each Step::Item hands out the
    // key (decoded, valid until the next reading call) and expects exactly
    // one value to be read or skipped. Arrays go the same way with
    // next_element. Containers nest strictly.
    bool begin_object();
    Step next_member(std::string_view& key);
    // The same, told which key most likely comes next. When the text holds
    // exactly that key the view handed out is `expected` itself (its data
    // pointer compares equal), which saves the caller looking it up. The
    // expected key must hold no quote, backslash or control byte.
    Step next_member(std::string_view& key, std::string_view expected);
    bool begin_array();
    Step next_element();
    // For an array of fixed length (a record's array form) once every
    // expected element is read: consumes the closing bracket, or fails with
    // "trailing comma" at the bracket of "[1,]" and "trailing characters"
    // at the first byte of anything else that follows (after a comma, the
    // first byte past it).
    bool close_array();

    // Scalars; call after peek() gave the matching token. A string comes out
    // decoded; the view stays valid until the next reading call.
    bool read_string(std::string_view& out);
    bool read_string(std::string& out)
    {
        // Most strings hold no escape and no non-ASCII byte: copy them out
        // straight from the text; the rest go the long way.
        char const* start = m_cur + 1;
        char const* stop = detail::skip_plain(start, m_end);
        if (stop != m_end && *stop == '"') {
            out = std::string(start, static_cast<std::size_t>(stop - start));
            m_cur = stop + 1;
            m_last_slice = true;
            return true;
        }
        return read_string_slow(out);
    }
    bool read_number(Number& out);
    bool read_bool(bool& out);
    bool read_null();

    // Reads and discards one value of any kind, checking it fully.
    bool skip_value();

    // After the top-level value: only whitespace may follow.
    bool finish();

    // Failing. Each records the error with the position suffix (the current
    // position, or the given offset) and returns false, so that a caller can
    // write `return reader.fail(...)`.
    bool fail(std::string_view message);
    bool fail(Error error);
    bool fail_at(std::size_t offset, Error error);
    // The next value is not what `expected` names: reads enough of it to
    // word it ("integer `5`", "map", ...) and fails with the invalid-type
    // form. A malformed value fails with its syntax error instead, since
    // that comes first in the text.
    bool fail_unexpected(std::string_view expected);

    bool failed() const { return m_failed; }
    Error const& error() const { return m_error; }
    Error take_error() { return std::move(m_error); }

    // Byte offset of the reading position, and of the end of the key that
    // next_member handed out last (duplicate keys are reported there).
    std::size_t offset() const { return static_cast<std::size_t>(m_cur - m_begin); }
    std::size_t key_end() const { return m_key_end; }
    std::string_view text() const { return { m_begin, static_cast<std::size_t>(m_end - m_begin) }; }
    std::uint32_t depth() const { return m_depth; }

    // True when the last string handed out was a slice of the text rather
    // than decoded into the scratch buffer.
    bool last_string_was_slice() const { return m_last_slice; }

    // "{message} at line {} column {}" for a position in the text.
    std::string with_position(std::string_view message, std::size_t offset) const;

private:
    void skip_whitespace()
    {
        // Every byte above the space is no whitespace: one compare settles
        // the common case of compact text.
        while (m_cur != m_end) {
            auto c = static_cast<unsigned char>(*m_cur);
            if (c > ' ' || (c != ' ' && c != '\n' && c != '\r' && c != '\t'))
                return;
            ++m_cur;
        }
    }

    Step fail_step(std::string_view message)
    {
        fail(message);
        return Step::Failed;
    }
    Step key_not_a_string(char c);
    bool scan_key(std::string_view& key);
    bool read_string_slow(std::string& out);

    template<bool Decode>
    bool scan_string(std::string_view* out);
    template<bool Decode>
    bool scan_escape();
    bool scan_utf8();
    bool scan_hex4(std::uint32_t& out);
    bool read_literal(std::string_view word);

    char const* m_begin;
    char const* m_cur;
    char const* m_end;
    std::uint32_t m_depth { 0 };
    bool m_first { false };
    bool m_failed { false };
    bool m_last_slice { true };
    std::size_t m_key_end { 0 };
    std::string m_scratch;
    Error m_error;
};

// Inline: it runs once for every member of every object.
[[gnu::always_inline]] inline Step Reader::next_member(std::string_view& key, std::string_view expected)
{
    skip_whitespace();
    if (m_cur == m_end)
        return fail_step("EOF while parsing an object");
    char c = *m_cur;
    if (m_first) {
        m_first = false;
        if (c == '}') {
            ++m_cur;
            --m_depth;
            return Step::End;
        }
    } else {
        if (c == '}') {
            ++m_cur;
            --m_depth;
            return Step::End;
        }
        ++m_cur;
        if (c != ',')
            return fail_step("expected `,` or `}`");
        skip_whitespace();
        if (m_cur == m_end)
            return fail_step("EOF while parsing an object");
        c = *m_cur;
        if (c == '}') {
            ++m_cur;
            return fail_step("trailing comma");
        }
    }
    if (c != '"')
        return key_not_a_string(c);
    // The expected key, byte for byte and then the closing quote, is that
    // key: it holds no byte that would need an escape, so the text cannot
    // spell it any other way without a backslash.
    auto const length = expected.size();
    if (length != 0 && static_cast<std::size_t>(m_end - m_cur) > length + 1 && m_cur[length + 1] == '"'
        && detail::same_bytes(m_cur + 1, expected.data(), length)) {
        key = expected;
        m_cur += length + 2;
    } else if (!scan_key(key)) {
        return Step::Failed;
    }
    m_key_end = offset();
    skip_whitespace();
    if (m_cur == m_end)
        return fail_step("EOF while parsing an object");
    if (*m_cur++ != ':')
        return fail_step("expected `:`");
    return Step::Item;
}

}
