// Read errors of live-session payloads: a payload is the frame's members or
// elements after the kind, read by the value path with no position.

#include "records.h"

#include <gtest/gtest.h>

#include <string>

using namespace fixtures;

namespace {

// Reads the payload of a frame as a record and compares the error message, with an empty text
// standing for success. payload_error parses the frame, takes the kind out and passes the rest on:
// an object's members to from_members, an array's elements to from_elements. Each small record
// describes its fields in a json_fields overload picked by its Tag. The order given there is also
// the order of the array form once the kind is gone.
struct Busy {
    std::string call_id;
};
constexpr auto json_fields(json::Tag<Busy>)
{
    // The name is put into messages whole, right after the word struct, which gives "expected
    // struct variant ServerMessage::CallBusy with 1 element".
    return json::record("variant ServerMessage::CallBusy", json::required("call_id", &Busy::call_id));
}

struct Presence {
    std::int32_t user_id {};
    bool online {};
};
constexpr auto json_fields(json::Tag<Presence>)
{
    return json::record("variant ServerMessage::ContactPresence", json::required("user_id", &Presence::user_id), json::required("online", &Presence::online));
}

struct Ended {
    std::string call_id;
    std::string reason;
};
constexpr auto json_fields(json::Tag<Ended>)
{
    // Though reason is not marked required, it is held to its type and to one occurrence when it
    // is there: [] is refused, and so is a second reason with the same text.
    return json::record("variant ServerMessage::CallEnded", json::required("call_id", &Ended::call_id), json::field("reason", &Ended::reason));
}

struct Peer {
    std::string username;
    std::string name;
};
constexpr auto json_fields(json::Tag<Peer>)
{
    return json::record("ContactPeer", json::required("username", &Peer::username), json::required("name", &Peer::name));
}

struct Request {
    Peer from;
};
constexpr auto json_fields(json::Tag<Request>)
{
    return json::record("variant ServerMessage::ContactRequest", json::required("from", &Request::from));
}

struct Logged {
    RoomEntry entry;
};
constexpr auto json_fields(json::Tag<Logged>)
{
    return json::record("variant ServerMessage::CallLogged", json::required("entry", &Logged::entry));
}

// Splits a frame the way the frame reader does, dropping the kind: the
// other members of an object, or the elements after the first of an array.
template<typename R>
std::string payload_error(std::string const& frame)
{
    // Unescaped strings may borrow from the frame here; that holds because the caller's text
    // outlives the call and only a message is handed back.
    auto value = json::parse(frame);
    EXPECT_TRUE(value) << frame;
    if (value->is_object()) {
        // Order and repeats are kept, so that it is the record reader that finds a duplicate
        // field.
        json::Members rest;
        for (auto& member : value->members()) {
            if (member.key.view() != "type")
                rest.push_back(std::move(member));
        }
        auto result = json::from_members<R>(std::move(rest));
        return result ? "" : result.error().message;
    }
    // Needs an array with at least the kind in it. For ["CallBusy"] the range is empty, and the
    // record reader reports length 0.
    json::Elements rest(std::make_move_iterator(value->elements().begin() + 1), std::make_move_iterator(value->elements().end()));
    auto result = json::from_elements<R>(std::move(rest));
    return result ? "" : result.error().message;
}

}

TEST(JsonPayloadErrors, FormsAndWording)
{
    EXPECT_EQ(payload_error<Busy>(R"({"type":"CallBusy","call_id":null})"), "invalid type: null, expected a string");
    EXPECT_EQ(payload_error<Presence>(R"({"type":"ContactPresence","user_id":2147483648,"online":true})"), "invalid value: integer `2147483648`, expected i32");
    EXPECT_EQ(payload_error<Presence>(R"({"type":"ContactPresence","user_id":-2147483649,"online":true})"), "invalid value: integer `-2147483649`, expected i32");
    EXPECT_EQ(payload_error<Presence>(R"({"type":"ContactPresence","user_id":"7","online":true})"), "invalid type: string \"7\", expected i32");
    EXPECT_EQ(payload_error<Presence>(R"({"type":"ContactPresence","user_id":7.5,"online":true})"), "invalid type: floating point `7.5`, expected i32");
    EXPECT_EQ(payload_error<Presence>(R"({"type":"ContactPresence","user_id":7,"online":1})"), "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(payload_error<Ended>(R"({"type":"CallEnded","call_id":"c","reason":[]})"), "invalid type: sequence, expected a string");
    EXPECT_EQ(payload_error<Request>(R"({"type":"ContactRequest","from":true})"), "invalid type: boolean `true`, expected struct ContactPeer");
    EXPECT_EQ(payload_error<Busy>(R"({"type":"CallBusy"})"), "missing field `call_id`");
    EXPECT_EQ(payload_error<Ended>(R"({"type":"CallEnded","call_id":"c","reason":"a","reason":"a"})"), "duplicate field `reason`");
    EXPECT_EQ(payload_error<Busy>(R"(["CallBusy"])"), "invalid length 0, expected struct variant ServerMessage::CallBusy with 1 element");
    // Lengths count without the kind: c, offer, 1, 2 and 3 make five for a record of three. Too
    // many elements are worded by the count alone, too few by the record's name as well.
    EXPECT_EQ(payload_error<Signal>(R"(["CallSignal","c","offer",1,2,3])"), "invalid length 5, expected 3 elements in sequence");
    EXPECT_EQ(payload_error<Logged>(R"(["CallLogged",{"sender_id":"u","sender_name":"n","message":"m"},1])"), "invalid length 2, expected 1 element in sequence");
    // Whole floats are floats: 5.0 and 5e0 both name 5.0.
    EXPECT_EQ(payload_error<Presence>(R"(["ContactPresence",5e0,true])"), "invalid type: floating point `5.0`, expected i32");
    // Unknown members are skipped unread, the kind among them.
    EXPECT_EQ(payload_error<Busy>(R"({"call_id":"c","type":"CallBusy","extra":{"deep":[1,2,{"x":null}]}})"), "");
}
