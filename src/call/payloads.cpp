/*
 * Builds the JSON bodies of outgoing call signals and checks those received from the peer. Both
 * accepted candidate shapes, object and array, are reduced to four value pointers and go through
 * one set of field checks, so they follow the same rules. The first failing field ends the
 * reading, and its error text is passed up unchanged.
 */
#include "call/payloads.h"

#include <fmt/format.h>

#include <utility>

namespace call {

namespace {

using Kind = json::JsonValue::Kind;

// There are three outcomes: an error for a wrong type, an empty optional for absent or null, and
// otherwise the text. An empty string counts as present and is kept.
util::Expected<std::optional<std::string>, std::string> optional_text(json::JsonValue const* value, std::string_view name)
{
    if (!value || value->is_null())
        return std::optional<std::string>();
    if (value->kind() != Kind::String)
        return util::unexpected(fmt::format("{} must be a string or null", name));
    return std::optional<std::string>(value->as_string());
}

// A number that doesn't convert, such as 70000, falls through to the same error as a wrong type.
// The string "0" is refused too, not converted.
util::Expected<std::optional<std::uint16_t>, std::string> optional_mline_index(json::JsonValue const* value)
{
    if (!value || value->is_null())
        return std::optional<std::uint16_t>();
    if (value->kind() == Kind::Number) {
        if (auto index = value->as_number().to_integer<std::uint16_t>())
            return std::optional<std::uint16_t>(*index);
    }
    return util::unexpected(std::string("sdpMLineIndex must be null or a whole number from 0 to 65535"));
}

// A null pointer stands for an absent object member. The candidate itself is required, and fields
// are checked in parameter order, so that order decides which error is reported when several are
// wrong.
util::Expected<CandidateInit, std::string> read_fields(json::JsonValue const* candidate, json::JsonValue const* mid,
    json::JsonValue const* index, json::JsonValue const* fragment)
{
    if (!candidate)
        return util::unexpected(std::string("candidate is missing"));
    if (candidate->kind() != Kind::String)
        return util::unexpected(std::string("candidate must be a string"));
    auto sdp_mid = optional_text(mid, "sdpMid");
    if (!sdp_mid)
        return util::unexpected(std::move(sdp_mid.error()));
    auto mline = optional_mline_index(index);
    if (!mline)
        return util::unexpected(std::move(mline.error()));
    auto ufrag = optional_text(fragment, "usernameFragment");
    if (!ufrag)
        return util::unexpected(std::move(ufrag.error()));
    return CandidateInit { candidate->as_string(), std::move(*sdp_mid), *mline, std::move(*ufrag) };
}

}

json::JsonValue description_payload(std::string_view kind, std::string sdp)
{
    return json::JsonValue::object({
        { "sdp", std::move(sdp) },
        { "type", kind },
    });
}

json::JsonValue candidate_payload(std::string candidate)
{
    return json::JsonValue::object({
        { "candidate", std::move(candidate) },
        { "sdpMLineIndex", 0 },
        { "sdpMid", "" },
        { "usernameFragment", nullptr },
    });
}

std::optional<std::string> read_description_sdp(json::JsonValue const& data)
{
    // An empty SDP string is still returned as a value; only a missing or non-string member gives
    // nothing.
    auto const* sdp = data.find("sdp");
    if (!sdp || sdp->kind() != Kind::String)
        return std::nullopt;
    return sdp->as_string();
}

util::Expected<CandidateInit, std::string> read_candidate(json::JsonValue const& value)
{
    switch (value.kind()) {
    case Kind::Object:
        return read_fields(value.find("candidate"), value.find("sdpMid"), value.find("sdpMLineIndex"),
            value.find("usernameFragment"));
    case Kind::Array: {
        auto const& items = value.as_array();
        // The size is checked before the fixed indexes below are used. An array can't leave out an
        // optional field: it has to hold null in that place.
        if (items.size() != 4)
            return util::unexpected(fmt::format("a candidate array has 4 elements, not {}", items.size()));
        return read_fields(&items[0], &items[1], &items[2], &items[3]);
    }
    default:
        return util::unexpected(std::string("a candidate is an object or an array"));
    }
}

}
