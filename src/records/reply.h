#pragma once

// The small records that wrap the answer to one REST request. They are only
// ever read from a reply body. IceServersAnswer, ErrorAnswer and
// LinkPreviewAnswer share the type text "struct Answer", and both pages share
// "struct Page", so a read error naming those texts does not tell them apart.

#include "records/ice_server.h"
#include "records/message_entry.h"
#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct Created;
struct Outcome;
struct Set;
struct IceServersAnswer;
struct Avail;
struct Summary;
struct InviteResult;
struct ErrorAnswer;
template<typename Entry>
struct Page;
}

namespace json {

template<>
struct Codec<records::Created> : records::TextPath<records::Created> { };
template<>
struct Codec<records::Outcome> : records::TextPath<records::Outcome> { };
template<>
struct Codec<records::Set> : records::TextPath<records::Set> { };
template<>
struct Codec<records::IceServersAnswer> : records::TextPath<records::IceServersAnswer> { };
template<>
struct Codec<records::Avail> : records::TextPath<records::Avail> { };
template<>
struct Codec<records::Page<records::ChatEntry>> : records::TextPath<records::Page<records::ChatEntry>> { };
template<>
struct Codec<records::Page<records::PmEntry>> : records::TextPath<records::Page<records::PmEntry>> { };
template<>
struct Codec<records::Summary> : records::TextPath<records::Summary> { };
template<>
struct Codec<records::InviteResult> : records::TextPath<records::InviteResult> { };
template<>
struct Codec<records::ErrorAnswer> : records::TextPath<records::ErrorAnswer> { };

}

namespace records {

// The reply to creating a room.
struct Created {
    std::int32_t id { 0 };

    static Result<Created> from_json_text(std::string_view text) { return json::read_text<Created>(text); }

    friend bool operator==(Created const&, Created const&) = default;
};

constexpr auto json_fields(json::Tag<Created>)
{
    return json::record("Created",
        json::required("id", &Created::id));
}

// The reply to a contact request: "accepted" when the two users are contacts
// now; anything else means the request waits for the other user.
struct Outcome {
    std::string status;

    static Result<Outcome> from_json_text(std::string_view text) { return json::read_text<Outcome>(text); }

    friend bool operator==(Outcome const&, Outcome const&) = default;
};

constexpr auto json_fields(json::Tag<Outcome>)
{
    return json::record("Outcome",
        json::field("status", &Outcome::status));
}

// The reply to setting the username; empty means the asked-for name stands.
struct Set {
    std::string username;

    static Result<Set> from_json_text(std::string_view text) { return json::read_text<Set>(text); }

    friend bool operator==(Set const&, Set const&) = default;
};

constexpr auto json_fields(json::Tag<Set>)
{
    return json::record("Set",
        json::field("username", &Set::username));
}

struct IceServersAnswer {
    std::vector<IceServer> ice_servers;

    static Result<IceServersAnswer> from_json_text(std::string_view text) { return json::read_text<IceServersAnswer>(text); }

    friend bool operator==(IceServersAnswer const&, IceServersAnswer const&) = default;
};

constexpr auto json_fields(json::Tag<IceServersAnswer>)
{
    return json::record("Answer",
        json::field("ice_servers", &IceServersAnswer::ice_servers));
}

// The reply to asking whether a username is free.
struct Avail {
    bool available { false };
    std::optional<std::string> reason;

    static Result<Avail> from_json_text(std::string_view text) { return json::read_text<Avail>(text); }

    friend bool operator==(Avail const&, Avail const&) = default;
};

constexpr auto json_fields(json::Tag<Avail>)
{
    return json::record("Avail",
        json::field("available", &Avail::available),
        json::field("reason", &Avail::reason));
}

// A page of older messages of a room (Page<ChatEntry>) or of a private
// conversation (Page<PmEntry>).
template<typename Entry>
struct Page {
    std::vector<Entry> messages;
    bool has_more { false };

    static Result<Page> from_json_text(std::string_view text) { return json::read_text<Page>(text); }

    friend bool operator==(Page const&, Page const&) = default;
};

template<typename Entry>
constexpr auto json_fields(json::Tag<Page<Entry>>)
{
    return json::record("Page",
        json::field("messages", &Page<Entry>::messages),
        json::field("has_more", &Page<Entry>::has_more));
}

using RoomPage = Page<ChatEntry>;
using PmPage = Page<PmEntry>;

// The unread summary: a total, the rooms with unread messages and the user
// keys of the private conversations with unread messages.
struct Summary {
    std::uint32_t total { 0 };
    std::vector<std::int32_t> rooms;
    std::vector<std::string> dms;

    static Result<Summary> from_json_text(std::string_view text) { return json::read_text<Summary>(text); }

    friend bool operator==(Summary const&, Summary const&) = default;
};

constexpr auto json_fields(json::Tag<Summary>)
{
    return json::record("Summary",
        json::field("total", &Summary::total),
        json::field("rooms", &Summary::rooms),
        json::field("dms", &Summary::dms));
}

struct InviteResult {
    bool emailed { false };
    bool joined { false };

    static Result<InviteResult> from_json_text(std::string_view text) { return json::read_text<InviteResult>(text); }

    friend bool operator==(InviteResult const&, InviteResult const&) = default;
};

constexpr auto json_fields(json::Tag<InviteResult>)
{
    return json::record("InviteResult",
        json::field("emailed", &InviteResult::emailed),
        json::field("joined", &InviteResult::joined));
}

// The body of a failed request that explains itself to the user.
struct ErrorAnswer {
    std::optional<std::string> error;

    static Result<ErrorAnswer> from_json_text(std::string_view text) { return json::read_text<ErrorAnswer>(text); }

    friend bool operator==(ErrorAnswer const&, ErrorAnswer const&) = default;
};

constexpr auto json_fields(json::Tag<ErrorAnswer>)
{
    return json::record("Answer",
        json::field("error", &ErrorAnswer::error));
}

}
