#pragma once

// The single failure value of every JSON reader, and the builders of its five
// field-level forms. The texts are part of what the user sees ("Unexpected
// reply: {}") and what the live session logs, so every reader words the same
// fault the same way by going through these functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

struct Error {
    // The whole text. On the text path it ends with " at line {} column {}";
    // errors raised while a buffered value is read carry no position.
    std::string message;

    std::string const& text() const { return message; }
    friend bool operator==(Error const&, Error const&) = default;
};

// The five forms. `unexpected` is a description made by one of the
// describe_* functions below (or Number::describe / Value::describe).
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
Error invalid_type(std::string_view unexpected, std::string_view expected);
Error invalid_value(std::string_view unexpected, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);

// "1 element in sequence" or "{} elements in sequence": what a value-path
// array form names when it has more elements than the record has fields.
std::string elements_in_sequence(std::size_t count);

// Descriptions of an unexpected value, as the invalid-type and invalid-value
// forms name it.
std::string describe_bool(bool value);
// "string " and the text in double quotes; quote, backslash and control
// characters are escaped the way the compact writer escapes them.
std::string describe_string(std::string_view text);
inline constexpr std::string_view describe_null = "null";
inline constexpr std::string_view describe_sequence = "sequence";
inline constexpr std::string_view describe_map = "map";

// The type text of a record ("struct ReplyRef") and its length text
// ("struct ReplyRef with 3 elements"; "with 1 element" for one field).
std::string type_text(std::string_view name);
std::string length_text(std::string_view name, std::size_t field_count);

}
