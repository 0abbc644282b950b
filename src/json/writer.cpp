/*
 * Builds compact JSON by appending to a string the caller owns. A value method calls separate(),
 * which adds a comma if one is due, then appends its text and sets m_need_comma. That single flag
 * replaces a stack of nesting levels. value() walks a JsonValue tree through the same methods a
 * caller uses by hand. The caller must pair begin and end calls and write a key before each object
 * member.
 */
#include "json/writer.h"

#include "json/json_value.h"

#include <charconv>

namespace json {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Bytes that need an escape: the quotation mark, the backslash and control
// bytes. Everything else is copied in runs.
constexpr bool needs_escape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

}

void append_escaped_string(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    // run_start is the first byte not yet copied. For a"b the quote at index 1 flushes "a" and
    // moves run_start to 2; the append after the loop then copies "b".
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c))
            continue;
        out.append(text, run_start, i - run_start);
        run_start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            char escape[6] = { '\\', 'u', '0', '0', hex_digits[c >> 4], hex_digits[c & 0xF] };
            out.append(escape, sizeof escape);
            break;
        }
        }
    }
    out.append(text, run_start, text.size() - run_start);
    out += '"';
}

void Writer::begin_object()
{
    separate();
    m_out += '{';
    // The first element has no sibling before it, whatever the flag said outside the bracket.
    m_need_comma = false;
}

void Writer::end_object()
{
    m_out += '}';
    // The closed object is itself a finished value of its parent, so a following sibling needs a
    // comma, even if the object was empty.
    m_need_comma = true;
}

void Writer::begin_array()
{
    separate();
    m_out += '[';
    m_need_comma = false;
}

void Writer::end_array()
{
    m_out += ']';
    m_need_comma = true;
}

void Writer::key(std::string_view key)
{
    separate();
    append_escaped_string(m_out, key);
    m_out += ':';
    // Keeps the member's value from getting a comma straight after the colon.
    m_need_comma = false;
}

void Writer::string(std::string_view text)
{
    separate();
    append_escaped_string(m_out, text);
    m_need_comma = true;
}

void Writer::integer(std::int64_t value)
{
    separate();
    // The longest 64-bit integer takes 20 characters, so to_chars cannot run out of room. It
    // writes no terminator; result.ptr marks the end.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr);
    m_need_comma = true;
}

void Writer::unsigned_integer(std::uint64_t value)
{
    separate();
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr);
    m_need_comma = true;
}

void Writer::boolean(bool value)
{
    separate();
    m_out += value ? "true" : "false";
    m_need_comma = true;
}

void Writer::null()
{
    separate();
    m_out += "null";
    m_need_comma = true;
}

void Writer::floating(double value)
{
    // number() handles the comma, so calling separate() here as well would write two.
    number(Number::from_float(value));
}

void Writer::number(Number const& value)
{
    separate();
    value.append_json(m_out);
    m_need_comma = true;
}

void Writer::value(JsonValue const& value)
{
    // Recurses once per nesting level, so stack use grows with the depth of the value.
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        null();
        return;
    case JsonValue::Kind::Bool:
        boolean(value.as_bool());
        return;
    case JsonValue::Kind::Number:
        number(value.as_number());
        return;
    case JsonValue::Kind::String:
        string(value.as_string());
        return;
    case JsonValue::Kind::Array:
        begin_array();
        for (auto const& element : value.as_array())
            this->value(element);
        end_array();
        return;
    case JsonValue::Kind::Object:
        begin_object();
        for (auto const& [k, v] : value.as_object()) {
            key(k);
            this->value(v);
        }
        end_object();
        return;
    }
}

std::string to_json_text(JsonValue const& value)
{
    std::string out;
    Writer writer(out);
    writer.value(value);
    return out;
}

}
