// The payload readers of the contact and call kinds. Every field of these
// kinds is required, so an array form must hold exactly the field count.

#include "protocol/payload_table.h"
#include "protocol/server_contact_call.h"

namespace protocol::server {

constexpr auto json_fields(json::Tag<ContactRequest>)
{
    return json::record("variant ServerMessage::ContactRequest",
        json::required("from", &ContactRequest::from));
}

constexpr auto json_fields(json::Tag<ContactAccepted>)
{
    return json::record("variant ServerMessage::ContactAccepted",
        json::required("by", &ContactAccepted::by));
}

constexpr auto json_fields(json::Tag<ContactPresence>)
{
    return json::record("variant ServerMessage::ContactPresence",
        json::required("user_id", &ContactPresence::user_id),
        json::required("online", &ContactPresence::online));
}

constexpr auto json_fields(json::Tag<ContactRemoved>)
{
    return json::record("variant ServerMessage::ContactRemoved",
        json::required("by", &ContactRemoved::by));
}

constexpr auto json_fields(json::Tag<CallIncoming>)
{
    return json::record("variant ServerMessage::CallIncoming",
        json::required("call_id", &CallIncoming::call_id),
        json::required("from", &CallIncoming::from));
}

constexpr auto json_fields(json::Tag<CallAccepted>)
{
    return json::record("variant ServerMessage::CallAccepted",
        json::required("call_id", &CallAccepted::call_id));
}

constexpr auto json_fields(json::Tag<CallAnsweredElsewhere>)
{
    return json::record("variant ServerMessage::CallAnsweredElsewhere",
        json::required("call_id", &CallAnsweredElsewhere::call_id));
}

constexpr auto json_fields(json::Tag<CallRejected>)
{
    return json::record("variant ServerMessage::CallRejected",
        json::required("call_id", &CallRejected::call_id));
}

constexpr auto json_fields(json::Tag<CallBusy>)
{
    return json::record("variant ServerMessage::CallBusy",
        json::required("call_id", &CallBusy::call_id));
}

constexpr auto json_fields(json::Tag<CallEnded>)
{
    return json::record("variant ServerMessage::CallEnded",
        json::required("call_id", &CallEnded::call_id),
        json::required("reason", &CallEnded::reason));
}

// `data` is a JsonValue: it takes any JSON, null included, so a null is a
// present value and only a missing key fails.
constexpr auto json_fields(json::Tag<CallSignal>)
{
    return json::record("variant ServerMessage::CallSignal",
        json::required("call_id", &CallSignal::call_id),
        json::required("kind", &CallSignal::kind),
        json::required("data", &CallSignal::data));
}

constexpr auto json_fields(json::Tag<CallLogged>)
{
    return json::record("variant ServerMessage::CallLogged",
        json::required("entry", &CallLogged::entry));
}

}

namespace protocol::detail {

using Result = util::Expected<ServerMessage, json::Error>;

template Result read_fields<server::ContactRequest>(json::Value&&);
template Result read_fields<server::ContactAccepted>(json::Value&&);
template Result read_fields<server::ContactPresence>(json::Value&&);
template Result read_fields<server::ContactRemoved>(json::Value&&);
template Result read_fields<server::CallIncoming>(json::Value&&);
template Result read_fields<server::CallAccepted>(json::Value&&);
template Result read_fields<server::CallAnsweredElsewhere>(json::Value&&);
template Result read_fields<server::CallRejected>(json::Value&&);
template Result read_fields<server::CallBusy>(json::Value&&);
template Result read_fields<server::CallEnded>(json::Value&&);
template Result read_fields<server::CallSignal>(json::Value&&);
template Result read_fields<server::CallLogged>(json::Value&&);

}
