// The payload readers of the session, presence and account kinds.

#include "protocol/payload_table.h"
#include "protocol/server_session.h"

namespace protocol::server {

// A kind with a single field leaves the hint at 1, equal to the field count, after that field.
// From then on no key is expected, and each further member goes through the key search.
constexpr auto json_fields(json::Tag<Connected>)
{
    return json::record("variant ServerMessage::Connected",
        json::required("your_id", &Connected::your_id));
}

constexpr auto json_fields(json::Tag<Users>)
{
    // How `users` is read depends on its type: stream_member takes a list element by element, and
    // another type by its text codec or its own field table.
    return json::record("variant ServerMessage::Users",
        json::required("users", &Users::users));
}

constexpr auto json_fields(json::Tag<UserJoined>)
{
    return json::record("variant ServerMessage::UserJoined",
        json::required("user", &UserJoined::user));
}

constexpr auto json_fields(json::Tag<UserLeft>)
{
    return json::record("variant ServerMessage::UserLeft",
        json::required("id", &UserLeft::id));
}

constexpr auto json_fields(json::Tag<Kicked>)
{
    return json::record("variant ServerMessage::Kicked",
        json::required("reason", &Kicked::reason));
}

constexpr auto json_fields(json::Tag<YouWereMuted>)
{
    return json::record("variant ServerMessage::YouWereMuted",
        json::required("by", &YouWereMuted::by),
        json::required("muted", &YouWereMuted::muted));
}

constexpr auto json_fields(json::Tag<UserProfileChanged>)
{
    // An object with `id` alone is complete, with `seen` at 1. `name` and `photo_url` may each be
    // missing without affecting the other, as each has its own bit.
    return json::record("variant ServerMessage::UserProfileChanged",
        json::required("id", &UserProfileChanged::id),
        json::field("name", &UserProfileChanged::name),
        json::field("photo_url", &UserProfileChanged::photo_url));
}

constexpr auto json_fields(json::Tag<Typing>)
{
    // `room_id` stands last, so `from` and `name` keep the first two array places whether or not
    // it is given.
    return json::record("variant ServerMessage::Typing",
        json::required("from", &Typing::from),
        json::required("name", &Typing::name),
        json::field("room_id", &Typing::room_id));
}

constexpr auto json_fields(json::Tag<ThemeChanged>)
{
    return json::record("variant ServerMessage::ThemeChanged",
        json::required("theme", &ThemeChanged::theme));
}

constexpr auto json_fields(json::Tag<SendRejected>)
{
    return json::record("variant ServerMessage::SendRejected",
        json::required("reason", &SendRejected::reason));
}

}

namespace protocol::detail {

// A new kind with fields needs both a table above and a line here. The header only declares the
// templates, so a kind without its line leaves the frame reader with an unresolved symbol at link
// time.
PROTOCOL_PAYLOAD_READERS(Connected);
PROTOCOL_PAYLOAD_READERS(Users);
PROTOCOL_PAYLOAD_READERS(UserJoined);
PROTOCOL_PAYLOAD_READERS(UserLeft);
PROTOCOL_PAYLOAD_READERS(Kicked);
PROTOCOL_PAYLOAD_READERS(YouWereMuted);
PROTOCOL_PAYLOAD_READERS(UserProfileChanged);
PROTOCOL_PAYLOAD_READERS(Typing);
PROTOCOL_PAYLOAD_READERS(ThemeChanged);
PROTOCOL_PAYLOAD_READERS(SendRejected);

}
