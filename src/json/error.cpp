/*
 * Builds error texts in two layers: the describe and text functions make phrases, and the five
 * error functions set those phrases into fixed sentences. No position is added here; Reader does
 * that when it records a failure.
 */
#include "json/error.h"

#include "json/writer.h"

#include <fmt/format.h>

namespace json {

Error missing_field(std::string_view key)
{
    return { fmt::format("missing field `{}`", key) };
}

Error duplicate_field(std::string_view key)
{
    return { fmt::format("duplicate field `{}`", key) };
}

Error invalid_type(std::string_view unexpected, std::string_view expected)
{
    return { fmt::format("invalid type: {}, expected {}", unexpected, expected) };
}

Error invalid_value(std::string_view unexpected, std::string_view expected)
{
    return { fmt::format("invalid value: {}, expected {}", unexpected, expected) };
}

// With length 1 and length_text("ReplyRef", 3) this reads "invalid length 1, expected struct
// ReplyRef with 3 elements".
Error invalid_length(std::size_t length, std::string_view expected)
{
    return { fmt::format("invalid length {}, expected {}", length, expected) };
}

std::string elements_in_sequence(std::size_t count)
{
    // Zero takes the plural form too: "0 elements in sequence".
    if (count == 1)
        return "1 element in sequence";
    return fmt::format("{} elements in sequence", count);
}

std::string describe_bool(bool value)
{
    return value ? "boolean `true`" : "boolean `false`";
}

std::string describe_string(std::string_view text)
{
    std::string out = "string ";
    append_escaped_string(out, text);
    return out;
}

std::string type_text(std::string_view name)
{
    return fmt::format("struct {}", name);
}

std::string length_text(std::string_view name, std::size_t field_count)
{
    if (field_count == 1)
        return fmt::format("struct {} with 1 element", name);
    return fmt::format("struct {} with {} elements", name, field_count);
}

}
