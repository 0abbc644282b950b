// The payload readers of the contact and call kinds. Every field of these
// kinds is required, so an array form must hold exactly the field count.

#include "protocol/payload_table.h"
#include "protocol/server_contact_call.h"

namespace protocol::server {

// This overload is picked by its `json::Tag<ContactRequest>` argument. Argument-dependent lookup
// also searches the namespace of the tagged kind, so the table can be found from the json code as
// long as it stays in protocol::server.
constexpr auto json_fields(json::Tag<ContactRequest>)
{
    // The string goes into the error texts and is not checked against the struct, so a wrong copy
    // would still compile and then misname the kind in errors.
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
    // Keys may come in either order. With `online` first, the hint expects `user_id` and misses,
    // the key search gives index 1 and `seen` becomes 2; `user_id` then adds 1, and at 3 no field
    // is missing.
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
    // The order here is also the array form's order: `call_id`, `kind`, `data`. An object must set
    // bits 1, 2 and 4, so `seen` has to end at 7.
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

// These instantiations come after the tables because each table returns `auto`: its body must have
// been seen before the readers can use the result. They stand in protocol::detail, where the
// templates are declared.
PROTOCOL_PAYLOAD_READERS(ContactRequest);
PROTOCOL_PAYLOAD_READERS(ContactAccepted);
PROTOCOL_PAYLOAD_READERS(ContactPresence);
PROTOCOL_PAYLOAD_READERS(ContactRemoved);
PROTOCOL_PAYLOAD_READERS(CallIncoming);
PROTOCOL_PAYLOAD_READERS(CallAccepted);
PROTOCOL_PAYLOAD_READERS(CallAnsweredElsewhere);
PROTOCOL_PAYLOAD_READERS(CallRejected);
PROTOCOL_PAYLOAD_READERS(CallBusy);
PROTOCOL_PAYLOAD_READERS(CallEnded);
PROTOCOL_PAYLOAD_READERS(CallSignal);
PROTOCOL_PAYLOAD_READERS(CallLogged);

}
