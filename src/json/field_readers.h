#pragma once

// The field readers of the value path, shared by the records' value readers
// and the live-session payload readers. Each takes one buffered value over
// (it is consumed whatever the outcome) and gives the field's value or the
// read error, without a position. They are the same readers the record
// engine uses for a field of that type, so a field read through a table and
// a field read by hand fail with the same text.

#include "json/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace json {

// A string gives its text (moved out when the buffer owns it); anything
// else, null included, fails with the invalid-type form and "a string".
util::Expected<std::string, Error> read_string_value(Value value);

// Null gives none; anything else is read as by read_string_value.
util::Expected<std::optional<std::string>, Error> read_optional_string_value(Value value);

// Null gives none; an integer within the 32-bit signed range gives it; an
// integer outside it fails with the invalid-value form and "i32"; anything
// else, a whole float such as 1.0 included, with the invalid-type form.
util::Expected<std::optional<std::int32_t>, Error> read_optional_number_value(Value value);

// Null gives none; anything else is read as the record R, whose error is
// passed on unchanged. The reply reference of the messages is one instance.
template<Record R>
util::Expected<std::optional<R>, Error> read_optional_record_value(Value value)
{
    return from_value<std::optional<R>>(std::move(value));
}

// The elements of a buffered array in order, each read as T, or the error
// of the first element that fails, unchanged (nothing of the list is kept).
template<typename T>
util::Expected<std::vector<T>, Error> read_vec(Elements elements)
{
    std::vector<T> out;
    Status status = read_elements_into(std::move(elements), out);
    if (!status)
        return util::unexpected(std::move(status.error()));
    return out;
}

// A buffered array read as by read_vec; anything that is not an array, null
// included, fails with the invalid-type form and "a sequence".
template<typename T>
util::Expected<std::vector<T>, Error> read_list_value(Value value)
{
    return from_value<std::vector<T>>(std::move(value));
}

}
