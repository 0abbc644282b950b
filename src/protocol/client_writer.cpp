// The writer of the client's messages. Each kind has a small table of its
// name and fields in declaration order; one generic loop writes every kind
// straight into the caller's buffer, without building a JSON value first.

#include "json/writer.h"
#include "protocol/client_message.h"

#include <tuple>
#include <type_traits>

namespace protocol::client {

namespace {

// Serializes a client message by letting std::visit recover its concrete struct, then choosing
// that struct's table through a Tag overload at compile time. The table supplies the kind's name
// and a tuple of member pointers; write_message walks the tuple, and write_field picks a
// write_value overload from each member's static type. The only state passed along is the
// json::Writer over the caller's string, so calls must follow JSON's own order: open the object,
// key, value, close. kind_name reads the same tables, so the name it returns matches the written
// "type".
enum class WhenNone : bool {
    WriteNull,
    LeaveOut,
};

// Keeping the member's type M in the field's own type lets overload resolution choose the value's
// writer without a run-time type switch.
template<typename K, typename M>
struct OutField {
    std::string_view key;
    M K::*member;
    WhenNone when_none;
};

// The fields are different OutField types, which is why they sit in a tuple and not an array.
// Tuple order is the order of the written keys.
template<typename K, typename... Fs>
struct OutTable {
    std::string_view name;
    std::tuple<Fs...> fields;
};

template<typename K, typename M>
constexpr OutField<K, M> out(std::string_view key, M K::*member, WhenNone when_none = WhenNone::WriteNull)
{
    return { key, member, when_none };
}

// K is deduced from every field at once, so mixing members of two structs in one table does not
// compile.
template<typename K, typename... Ms>
constexpr OutTable<K, OutField<K, Ms>...> table(std::string_view name, OutField<K, Ms>... fields)
{
    return { name, { fields... } };
}

// With no field to deduce K from, Ping and LeaveRoom must name it explicitly.
template<typename K>
constexpr OutTable<K> table(std::string_view name)
{
    return { name, {} };
}

template<typename K>
struct Tag { };

// A kind added to the variant needs an overload here, or table_of fails to compile. A member left
// out of its table is not detected: it is simply never written.
constexpr auto out_fields(Tag<Join>) { return table("Join", out("name", &Join::name)); }
constexpr auto out_fields(Tag<Ping>) { return table<Ping>("Ping"); }
constexpr auto out_fields(Tag<JoinRoom>)
{
    return table("JoinRoom", out("room_id", &JoinRoom::room_id), out("password", &JoinRoom::password));
}
constexpr auto out_fields(Tag<LeaveRoom>) { return table<LeaveRoom>("LeaveRoom"); }
constexpr auto out_fields(Tag<Chat>)
{
    return table("Chat", out("message", &Chat::message), out("reply_to", &Chat::reply_to));
}
constexpr auto out_fields(Tag<FileMessage>)
{
    return table("FileMessage", out("file_ids", &FileMessage::file_ids), out("message", &FileMessage::message),
        out("reply_to", &FileMessage::reply_to));
}
constexpr auto out_fields(Tag<Reaction>)
{
    return table("Reaction", out("message_id", &Reaction::message_id), out("emoji", &Reaction::emoji));
}
constexpr auto out_fields(Tag<EditMessage>)
{
    return table("EditMessage", out("message_id", &EditMessage::message_id), out("message", &EditMessage::message));
}
constexpr auto out_fields(Tag<DeleteMessage>)
{
    return table("DeleteMessage", out("message_id", &DeleteMessage::message_id));
}
constexpr auto out_fields(Tag<EditPrivateMessage>)
{
    return table("EditPrivateMessage", out("to", &EditPrivateMessage::to),
        out("message_id", &EditPrivateMessage::message_id), out("message", &EditPrivateMessage::message));
}
constexpr auto out_fields(Tag<DeletePrivateMessage>)
{
    return table("DeletePrivateMessage", out("to", &DeletePrivateMessage::to),
        out("message_id", &DeletePrivateMessage::message_id));
}
constexpr auto out_fields(Tag<PinMessage>) { return table("PinMessage", out("message_id", &PinMessage::message_id)); }
constexpr auto out_fields(Tag<MuteUser>)
{
    return table("MuteUser", out("target", &MuteUser::target), out("muted", &MuteUser::muted));
}
constexpr auto out_fields(Tag<PrivateChat>)
{
    return table("PrivateChat", out("to", &PrivateChat::to), out("message", &PrivateChat::message),
        out("id", &PrivateChat::id), out("reply_to", &PrivateChat::reply_to));
}
constexpr auto out_fields(Tag<PrivateFile>)
{
    return table("PrivateFile", out("to", &PrivateFile::to), out("file_ids", &PrivateFile::file_ids),
        out("message", &PrivateFile::message), out("id", &PrivateFile::id), out("reply_to", &PrivateFile::reply_to));
}
constexpr auto out_fields(Tag<PrivateReaction>)
{
    return table("PrivateReaction", out("to", &PrivateReaction::to), out("message_id", &PrivateReaction::message_id),
        out("emoji", &PrivateReaction::emoji));
}
constexpr auto out_fields(Tag<GetPrivateHistory>)
{
    return table("GetPrivateHistory", out("peer_id", &GetPrivateHistory::peer_id));
}
constexpr auto out_fields(Tag<MarkPrivateRead>)
{
    return table("MarkPrivateRead", out("peer_id", &MarkPrivateRead::peer_id));
}
constexpr auto out_fields(Tag<Presence>)
{
    return table("Presence", out("active", &Presence::active), out("ttl_secs", &Presence::ttl_secs));
}
constexpr auto out_fields(Tag<CallInvite>)
{
    return table("CallInvite", out("to", &CallInvite::to), out("call_id", &CallInvite::call_id));
}
constexpr auto out_fields(Tag<CallAccept>) { return table("CallAccept", out("call_id", &CallAccept::call_id)); }
constexpr auto out_fields(Tag<CallReject>) { return table("CallReject", out("call_id", &CallReject::call_id)); }
constexpr auto out_fields(Tag<CallHangup>) { return table("CallHangup", out("call_id", &CallHangup::call_id)); }
constexpr auto out_fields(Tag<CallSignal>)
{
    return table("CallSignal", out("call_id", &CallSignal::call_id), out("kind", &CallSignal::kind),
        out("data", &CallSignal::data));
}
constexpr auto out_fields(Tag<CallDiag>)
{
    return table("CallDiag", out("call_id", &CallDiag::call_id), out("event", &CallDiag::event),
        out("data", &CallDiag::data));
}
constexpr auto out_fields(Tag<CallResume>) { return table("CallResume", out("call_id", &CallResume::call_id)); }
// A room's typing indicator has no `to` at all in the written text.
constexpr auto out_fields(Tag<Typing>)
{
    return table("Typing", out("to", &Typing::to, WhenNone::LeaveOut));
}

void write_value(json::Writer& w, std::string const& text) { w.string(text); }
void write_value(json::Writer& w, std::int32_t number) { w.integer(number); }
// ttl_secs can hold values such as 3000000000, which do not fit in std::int32_t, so unsigned
// numbers have their own overload.
void write_value(json::Writer& w, std::uint32_t number) { w.unsigned_integer(number); }
// Without this overload a bool would be promoted to int and MuteUser's muted written as a number.
void write_value(json::Writer& w, bool flag) { w.boolean(flag); }
void write_value(json::Writer& w, json::JsonValue const& value) { w.value(value); }
void write_value(json::Writer& w, std::vector<std::int32_t> const& numbers)
{
    w.begin_array();
    for (auto number : numbers)
        w.integer(number);
    w.end_array();
}
// The inner call finds the overload for the contained type, which for std::string and the integers
// must be declared above this template.
template<typename T>
void write_value(json::Writer& w, std::optional<T> const& value)
{
    if (value)
        write_value(w, *value);
    else
        w.null();
}

template<typename T>
constexpr bool is_none(T const&)
{
    return false;
}
// More specialized than the template above, so it wins for optionals; other members always count
// as present.
template<typename T>
constexpr bool is_none(std::optional<T> const& value)
{
    return !value.has_value();
}

template<typename K, typename M>
void write_field(json::Writer& w, K const& message, OutField<K, M> const& field)
{
    M const& value = message.*(field.member);
    // This must come before the key is written, since a key without a value would break the
    // object. An absent Typing `to` gives {"type":"Typing"}, while an absent Chat reply_to
    // continues to the null.
    if (field.when_none == WhenNone::LeaveOut && is_none(value))
        return;
    w.key(field.key);
    write_value(w, value);
}

template<typename K>
constexpr auto table_of = out_fields(Tag<K> {});

template<typename K>
void write_message(json::Writer& w, K const& message)
{
    w.begin_object();
    w.member("type", table_of<K>.name);
    // The comma fold runs left to right, which keeps table order. For an empty tuple it does
    // nothing, so Ping becomes {"type":"Ping"}.
    std::apply([&](auto const&... fields) { (write_field(w, message, fields), ...); }, table_of<K>.fields);
    w.end_object();
}

}

}

namespace protocol {

std::string_view kind_name(ClientMessage const& message)
{
    // The visited reference is const, so its qualifiers are stripped to match the plain Tag types.
    // The returned view points at a string literal and outlives the message.
    return std::visit([](auto const& kind) { return client::table_of<std::remove_cvref_t<decltype(kind)>>.name; }, message);
}

util::Expected<void, json::Error> serialize(ClientMessage const& message, std::string& out)
{
    json::Writer writer(out);
    // A JoinRoom with room_id 7 and no password appends
    // {"type":"JoinRoom","room_id":7,"password":null}.
    std::visit([&](auto const& kind) { client::write_message(writer, kind); }, message);
    return {};
}

util::Expected<std::string, json::Error> serialize(ClientMessage const& message)
{
    std::string out;
    // This sets capacity only; the length stays zero, so the text starts at the first character,
    // and longer messages still grow the string.
    out.reserve(128);
    if (auto written = serialize(message, out); !written)
        return util::unexpected(std::move(written.error()));
    return out;
}

}
