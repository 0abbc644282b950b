#pragma once

// The compact JSON writer. It appends straight to a caller's buffer in one
// pass: no whitespace anywhere, no line break at the end. Strings are escaped
// by one fixed rule that the service relies on: only the quotation mark, the
// backslash and bytes below 0x20 are escaped (\" \\ \b \t \n \f \r, and
// \u00xx with lowercase hex for the other control bytes); the solidus, 0x7F
// and every non-ASCII character are written as they are.

#include "json/number.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

class JsonValue;

// Appends the text as a JSON string, quotes included.
void append_escaped_string(std::string& out, std::string_view text);

class Writer {
public:
    explicit Writer(std::string& out)
        : m_out(out)
    {
    }

    // Commas are placed automatically: every value, key or opening bracket
    // that follows a sibling gets one.
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Writes the key and its colon; the next call writes the member's value.
    void key(std::string_view key);

    void string(std::string_view text);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void boolean(bool value);
    void null();
    // A finite double in its shortest round-trip form with a fraction or an
    // exponent (1.0, 0.25); a non-finite one as null.
    void floating(double value);
    void number(Number const& value);
    void value(JsonValue const& value);

    // Shorthands for a member with a value of each kind.
    void member(std::string_view k, std::string_view text)
    {
        key(k);
        string(text);
    }
    void member(std::string_view k, char const* text)
    {
        key(k);
        string(text);
    }
    // Only a real bool: an integer or a pointer must not turn into one.
    template<std::same_as<bool> Bool>
    void member(std::string_view k, Bool flag)
    {
        key(k);
        boolean(flag);
    }
    void member_integer(std::string_view k, std::int64_t v)
    {
        key(k);
        integer(v);
    }

private:
    void separate()
    {
        if (m_need_comma)
            m_out += ',';
    }

    std::string& m_out;
    bool m_need_comma { false };
};

// The compact text of one JSON value.
std::string to_json_text(JsonValue const& value);

}
