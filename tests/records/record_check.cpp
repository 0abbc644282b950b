/*
 * Builds the JSON texts and the expected error wordings from which `check_record` assembles its
 * cases. One group of functions turns field rows into object and array forms, with a field left
 * out or replaced on request; the other gives the wording for a row's type, a wrong value or a
 * number at its limits. The two must stay in step, since a sample and its wording are compared as
 * a pair. Nothing is shared between calls, so they can run in any order.
 */
#include "record_check.h"

#include <fstream>
#include <sstream>

namespace records::testing {

std::string expected_text(FieldRow const& row)
{
    switch (row.type) {
    case Type::Text:
        return "a string";
    case Type::Bool:
        return "a boolean";
    case Type::I32:
        return "i32";
    case Type::U32:
        return "u32";
    case Type::I64:
        return "i64";
    case Type::U64:
        return "u64";
    case Type::List:
        return "a sequence";
    case Type::Record:
        return "struct " + std::string(row.record);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::string length_text(std::string_view record, std::size_t fields)
{
    return "struct " + std::string(record) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

// Without a `replacement` the row at `skip` is left out; with one, its key stays and only the
// value changes. The default `skip` of `SIZE_MAX` matches no row and gives the full sample.
std::string object_of(std::vector<FieldRow> const& rows, std::size_t skip, std::optional<std::string_view> replacement)
{
    std::string out = "{";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == skip && !replacement)
            continue;
        // The length of `out` decides on the comma, not `i`, because row 0 may be the one left
        // out: skipping the first of two rows must give `{"b":2}`, not `{,"b":2}`.
        if (out.size() > 1)
            out += ",";
        out += "\"" + std::string(rows[i].key) + "\":";
        out += std::string(i == skip ? *replacement : rows[i].sample);
    }
    return out + "}";
}

// `count` must not exceed `rows.size()`, as the index is not checked. A count of 0 gives `[]`.
std::string array_of(std::vector<FieldRow> const& rows, std::size_t count)
{
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ",";
        out += std::string(rows[i].sample);
    }
    return out + "]";
}

std::pair<std::string, std::string> wrong_type_sample(FieldRow const& row)
{
    switch (row.type) {
    case Type::Text:
        return { "5", "integer `5`" };
    case Type::Bool:
        // Booleans are never read from 0 or 1.
        return { "1", "integer `1`" };
    case Type::I32:
    case Type::U32:
    case Type::I64:
    case Type::U64:
        // Integers are never read from strings.
        return { "\"7\"", "string \"7\"" };
    case Type::List:
        return { "{}", "map" };
    case Type::Record:
        // A record also reads from an array, so neither `{}` nor `[]` would be a wrong type here.
        return { "true", "boolean `true`" };
    }
    return {};
}

std::vector<RangeCase> range_cases(Type type)
{
    // Floats fail as a wrong type even when whole, and `-0` counts as one. An integer out of range
    // is an invalid value instead: `2147483648` for `I32` fails with "invalid value".
    std::vector<RangeCase> floats {
        { "7.0", false, "floating point `7.0`", true },
        { "-0", false, "floating point `-0.0`", true },
        { "1e3", false, "floating point `1000.0`", true },
    };
    std::vector<RangeCase> cases;
    switch (type) {
    case Type::I32:
        cases = {
            { "-2147483648", true, "", false },
            { "2147483647", true, "", false },
            { "2147483648", false, "integer `2147483648`", false },
            { "-2147483649", false, "integer `-2147483649`", false },
        };
        break;
    case Type::U32:
        cases = {
            { "0", true, "", false },
            { "4294967295", true, "", false },
            { "-1", false, "integer `-1`", false },
            { "4294967296", false, "integer `4294967296`", false },
        };
        break;
    case Type::I64:
        cases = {
            { "-9223372036854775808", true, "", false },
            { "9223372036854775807", true, "", false },
            { "9223372036854775808", false, "integer `9223372036854775808`", false },
        };
        break;
    case Type::U64:
        cases = {
            { "18446744073709551615", true, "", false },
            { "-1", false, "integer `-1`", false },
        };
        break;
    default:
        return {};
    }
    cases.insert(cases.end(), floats.begin(), floats.end());
    return cases;
}

std::string fixture(std::string_view name)
{
    std::ifstream file(std::string(MORAVINE_TEST_DIR) + "/fixtures/" + std::string(name), std::ios::binary);
    // A missing file does not stop the test here: the function goes on and returns an empty text.
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}
