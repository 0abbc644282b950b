/*
 * Gives three instances of the from_value template plain names, each moving its by-value argument
 * on so that a string's buffer can be taken over.
 */
#include "json/field_readers.h"

namespace json {

util::Expected<std::string, Error> read_string_value(Value value)
{
    return from_value<std::string>(std::move(value));
}

util::Expected<std::optional<std::string>, Error> read_optional_string_value(Value value)
{
    return from_value<std::optional<std::string>>(std::move(value));
}

util::Expected<std::optional<std::int32_t>, Error> read_optional_number_value(Value value)
{
    return from_value<std::optional<std::int32_t>>(std::move(value));
}

}
