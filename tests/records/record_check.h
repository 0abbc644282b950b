#pragma once

// A checker that holds a record's reader against the record's field table as
// the service documents it: keys, order, presence and type of every field.
// Each record's test gives one row per field, in declaration order, with a
// sample value, and the checker derives the cases from the rows: the object
// and the array form, every required key left out, every field given null,
// a value of the wrong type, integers at and beyond their range, a repeated
// key, short and overlong array forms. Every case is run on each read path
// that the record has, and both paths must give the same answer (the text
// path adding its position suffix).

#include "json/value.h"
#include "records/reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace records::testing {

enum class Type {
    Text,
    Bool,
    I32,
    U32,
    I64,
    U64,
    List,   // a list of anything: "a sequence"
    Record, // a nested record: "struct {record}"
};

enum class Presence {
    Required,
    Default,
    Optional,
};

struct FieldRow {
    std::string_view key;
    Type type;
    Presence presence;
    std::string_view sample; // the field's JSON in the record's full sample
    std::string_view record = {}; // for Type::Record: the nested record's name
};

// What a read gave: an error text (with the text path's suffix removed and
// noted), or success.
struct Outcome {
    bool ok { false };
    std::string error;
    bool had_position { false };

    friend bool operator==(Outcome const&, Outcome const&) = default;
};

inline void PrintTo(Outcome const& outcome, std::ostream* out)
{
    *out << (outcome.ok ? std::string("ok") : "error \"" + outcome.error + "\"");
}

inline Outcome success() { return { .ok = true }; }
inline Outcome failure(std::string text) { return { .ok = false, .error = std::move(text) }; }

// Splits " at line {} column {}" off a text-path error.
inline Outcome text_outcome(json::Error const& error)
{
    static std::regex const suffix(" at line [0-9]+ column [0-9]+$");
    Outcome outcome;
    outcome.error = std::regex_replace(error.message, suffix, "");
    outcome.had_position = outcome.error != error.message;
    return outcome;
}

template<typename R>
concept HasText = requires(std::string_view text) { R::from_json_text(text); };
template<typename R>
concept HasValue = requires(json::Value value) { R::from_json_value(std::move(value)); };

// Reads `text` through the value path: parse it whole, then read the value.
template<HasValue R>
Result<R> read_value_path(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        return util::unexpected(value.error());
    return R::from_json_value(std::move(*value));
}

// Runs one JSON text through every path of R and checks that each gives
// `expected`; text-path errors must carry a position, value-path errors none.
template<typename R>
void expect_outcome(std::string const& json_text, Outcome const& expected)
{
    SCOPED_TRACE("JSON: " + json_text);
    if constexpr (HasText<R>) {
        auto result = R::from_json_text(json_text);
        Outcome got = result ? success() : text_outcome(result.error());
        EXPECT_EQ(got.ok, expected.ok) << "text path";
        EXPECT_EQ(got.error, expected.error) << "text path";
        if (!got.ok) {
            EXPECT_TRUE(got.had_position) << "text path errors end with a position";
        }
    }
    if constexpr (HasValue<R>) {
        auto result = read_value_path<R>(json_text);
        Outcome got = result ? success() : failure(result.error().message);
        EXPECT_EQ(got, expected) << "value path";
    }
}

// Reads one JSON text on every path of R and returns the records.
template<typename R>
std::vector<R> read_on_every_path(std::string const& json_text)
{
    SCOPED_TRACE("JSON: " + json_text);
    std::vector<R> out;
    if constexpr (HasText<R>) {
        auto result = R::from_json_text(json_text);
        EXPECT_TRUE(result) << "text path: " << (result ? "" : result.error().message);
        if (result) {
            out.push_back(std::move(*result));
        }
    }
    if constexpr (HasValue<R>) {
        auto result = read_value_path<R>(json_text);
        EXPECT_TRUE(result) << "value path: " << (result ? "" : result.error().message);
        if (result) {
            out.push_back(std::move(*result));
        }
    }
    return out;
}

std::string expected_text(FieldRow const& row);
std::string length_text(std::string_view record, std::size_t fields);
std::string object_of(std::vector<FieldRow> const& rows, std::size_t skip = SIZE_MAX,
    std::optional<std::string_view> replacement = std::nullopt);
std::string array_of(std::vector<FieldRow> const& rows, std::size_t count);

// A value of the wrong JSON type for the row, with its wording in errors.
std::pair<std::string, std::string> wrong_type_sample(FieldRow const& row);

struct RangeCase {
    std::string json;
    bool accepted;
    std::string wording; // the number's wording in an error
    bool wrong_type; // a float: the invalid-type form rather than invalid-value
};
std::vector<RangeCase> range_cases(Type type);

// Checks every derived case for record R with the given rows. `full` is the
// record that the full sample must read as.
template<typename R>
void check_record(std::string_view name, std::vector<FieldRow> const& rows, R const& full)
{
    SCOPED_TRACE(std::string("record ") + std::string(name));
    std::string const type_text = "struct " + std::string(name);
    std::size_t const count = rows.size();

    // The object form and the array form of the full sample read the same
    // record, and it is the expected one.
    for (std::string const& form : { object_of(rows), array_of(rows, count) }) {
        for (R const& record : read_on_every_path<R>(form))
            EXPECT_EQ(record, full) << form;
    }

    // Keys in reverse order, with unknown keys of every kind between them.
    {
        std::string text = "{\"zz_unknown\":{\"a\":[1,{\"b\":null}]}";
        for (std::size_t i = count; i-- > 0;)
            text += ",\"" + std::string(rows[i].key) + "\":" + std::string(rows[i].sample) + ",\"zz_unknown\":[true]";
        text += "}";
        for (R const& record : read_on_every_path<R>(text))
            EXPECT_EQ(record, full) << text;
    }

    // The record itself of the wrong kind names the type text.
    expect_outcome<R>("5", failure("invalid type: integer `5`, expected " + type_text));
    expect_outcome<R>("\"x\"", failure("invalid type: string \"x\", expected " + type_text));
    expect_outcome<R>("null", failure("invalid type: null, expected " + type_text));

    std::size_t first_required = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].presence == Presence::Required) {
            first_required = i;
            break;
        }
    }
    // With every key missing, the first required one in declaration order is
    // named; a record without required fields reads as all defaults.
    if (first_required == count) {
        for (R const& record : read_on_every_path<R>("{}"))
            EXPECT_EQ(record, R {});
        for (R const& record : read_on_every_path<R>("[]"))
            EXPECT_EQ(record, R {});
    } else {
        expect_outcome<R>("{}", failure("missing field `" + std::string(rows[first_required].key) + "`"));
    }

    for (std::size_t i = 0; i < count; ++i) {
        FieldRow const& row = rows[i];
        SCOPED_TRACE("field " + std::string(row.key));
        std::string const expected = expected_text(row);

        // Left out: a required key fails, any other reads.
        expect_outcome<R>(object_of(rows, i),
            row.presence == Presence::Required ? failure("missing field `" + std::string(row.key) + "`") : success());

        // Null: only an optional field takes it.
        expect_outcome<R>(object_of(rows, i, "null"),
            row.presence == Presence::Optional ? success() : failure("invalid type: null, expected " + expected));

        auto [wrong, wording] = wrong_type_sample(row);
        expect_outcome<R>(object_of(rows, i, wrong), failure("invalid type: " + wording + ", expected " + expected));

        for (RangeCase const& range : range_cases(row.type)) {
            expect_outcome<R>(object_of(rows, i, range.json),
                range.accepted ? success()
                               : failure(std::string(range.wrong_type ? "invalid type: " : "invalid value: ")
                                   + range.wording + ", expected " + expected));
        }

        // A repeated key fails even when both values are the same.
        std::string repeated = object_of(rows);
        repeated.pop_back();
        repeated += ",\"" + std::string(row.key) + "\":" + std::string(row.sample) + "}";
        expect_outcome<R>(repeated, failure("duplicate field `" + std::string(row.key) + "`"));

        // An array form that stops before this field: the next required
        // field from here on has no element.
        std::size_t next_required = count;
        for (std::size_t j = i; j < count; ++j) {
            if (rows[j].presence == Presence::Required) {
                next_required = j;
                break;
            }
        }
        expect_outcome<R>(array_of(rows, i),
            next_required == count
                ? success()
                : failure("invalid length " + std::to_string(next_required) + ", expected " + length_text(name, count)));
    }

    // One element too many.
    std::string overlong = array_of(rows, count);
    overlong.back() = ',';
    overlong += "null]";
    if constexpr (HasText<R>) {
        auto result = R::from_json_text(overlong);
        ASSERT_FALSE(result);
        Outcome got = text_outcome(result.error());
        EXPECT_EQ(got.error, "trailing characters");
        EXPECT_TRUE(got.had_position);
    }
    if constexpr (HasValue<R>) {
        auto result = read_value_path<R>(overlong);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message,
            "invalid length " + std::to_string(count + 1) + ", expected "
                + (count == 1 ? std::string("1 element in sequence") : std::to_string(count) + " elements in sequence"));
    }
}

// The text of a fixture file under tests/records/fixtures.
std::string fixture(std::string_view name);

}
