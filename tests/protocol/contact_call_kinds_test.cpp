// The contact and call kinds. Every field of them is required, so their
// array forms take exactly the field count.

#include "frames.h"
#include "sample_records.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;
using json::JsonValue;

namespace {

// Leaves photo_url at its default, which is what an object without that key must read as. The
// array form has no names to go by, so there the photo has its own place as the fourth element.
records::ContactPeer bo() { return { .id = 5, .username = "bo", .name = "Bo" }; }

}

TEST(ContactKinds, Payloads)
{
    // Keys the message doesn't know are dropped, even when they repeat, as "x" does in the
    // ContactRemoved row. ContactsChanged goes further: it has no fields, so its "by" is dropped
    // like any other key. The lowest id, -2147483648, is the edge of the signed 32-bit range and
    // still reads.
    expect_reads({
        { "ContactRequest", R"({"type":"ContactRequest","from":{"id":5,"username":"bo","name":"Bo"}})", server::ContactRequest { bo() } },
        { "ContactAccepted, peer in array form", R"({"type":"ContactAccepted","by":[5,"bo","Bo","/p.png"]})",
            server::ContactAccepted { records::ContactPeer { .id = 5, .username = "bo", .name = "Bo", .photo_url = "/p.png" } } },
        { "ContactPresence, lowest id", R"({"type":"ContactPresence","user_id":-2147483648,"online":true})", server::ContactPresence { INT32_MIN, true } },
        { "ContactPresence in array form", R"(["ContactPresence",7,false])", server::ContactPresence { 7, false } },
        { "ContactRemoved, unknown key repeated", R"({"type":"ContactRemoved","x":1,"by":7,"x":2})", server::ContactRemoved { 7 } },
        { "ContactsChanged", R"({"type":"ContactsChanged","by":7})", server::ContactsChanged {} },
    });
    // The wording tells two faults apart: "invalid type" for a value of the wrong nature, "invalid
    // value" for an integer outside the range. So 2147483648 is an invalid value, one past the
    // top, while 5.0 is an invalid type although it is whole. Nothing is converted: 1 is not true
    // and "5" is not 5. A known key may stand once only, even if both values agree.
    expect_fails({
        { "ContactRemoved, by twice with the same value", R"({"type":"ContactRemoved","by":7,"by":7})", "duplicate field `by`" },
        { "ContactRemoved, by as a fraction", R"({"type":"ContactRemoved","by":7.5})", "invalid type: floating point `7.5`, expected i32" },
        { "ContactPresence, id as text", R"({"type":"ContactPresence","user_id":"5","online":true})", R"(invalid type: string "5", expected i32)" },
        { "ContactPresence, id too large", R"({"type":"ContactPresence","user_id":2147483648,"online":true})", "invalid value: integer `2147483648`, expected i32" },
        { "ContactPresence, id too small", R"({"type":"ContactPresence","user_id":-2147483649,"online":true})", "invalid value: integer `-2147483649`, expected i32" },
        { "ContactPresence, whole float id", R"({"type":"ContactPresence","user_id":5.0,"online":true})", "invalid type: floating point `5.0`, expected i32" },
        { "ContactPresence, online as 1", R"({"type":"ContactPresence","user_id":5,"online":1})", "invalid type: integer `1`, expected a boolean" },
        { "ContactPresence, online null", R"({"type":"ContactPresence","user_id":5,"online":null})", "invalid type: null, expected a boolean" },
        { "ContactPresence, online as text", R"({"type":"ContactPresence","user_id":5,"online":"yes"})", R"(invalid type: string "yes", expected a boolean)" },
        { "ContactPresence, one element too many", R"(["ContactPresence",1,true,null])", "invalid length 3, expected 2 elements in sequence" },
        { "ContactRequest, peer as text", R"({"type":"ContactRequest","from":"bo"})", R"(invalid type: string "bo", expected struct ContactPeer)" },
        { "ContactRequest, peer as true", R"({"type":"ContactRequest","from":true})", "invalid type: boolean `true`, expected struct ContactPeer" },
        { "ContactRequest, peer without username", R"({"type":"ContactRequest","from":{"id":5,"name":"Bo"}})", "missing field `username`" },
        { "ContactAccepted, peer array too short", R"({"type":"ContactAccepted","by":[5,"bo"]})", "invalid length 2, expected struct ContactPeer with 4 elements" },
    });
}

TEST(CallKinds, Payloads)
{
    // The reason of CallEnded is free text and reaches the client as sent, so a new reason from
    // the service needs no change here. An empty call_id is accepted as well; the reader checks
    // the type of a text, not its content. pm_json and pm_entry() are two forms of the same record
    // and have to be changed together.
    expect_reads({
        { "CallIncoming", R"({"type":"CallIncoming","call_id":"c-1-1","from":{"id":"db-2","name":"Bo"}})", server::CallIncoming { "c-1-1", records::CallPeer { .id = "db-2", .name = "Bo" } } },
        { "CallAccepted, empty id", R"({"type":"CallAccepted","call_id":""})", server::CallAccepted { "" } },
        { "CallAnsweredElsewhere", R"(["CallAnsweredElsewhere","c-1"])", server::CallAnsweredElsewhere { "c-1" } },
        { "CallRejected", R"({"type":"CallRejected","call_id":"c-1"})", server::CallRejected { "c-1" } },
        { "CallBusy with further keys", R"({"type":"CallBusy","call_id":"c-1","reason":"x","nested":{"a":[1,{"b":null}]}})", server::CallBusy { "c-1" } },
        { "CallBusy in array form", R"(["CallBusy","c-1"])", server::CallBusy { "c-1" } },
        { "CallEnded, a reason the client does not know", R"({"type":"CallEnded","call_id":"c-1","reason":"solar flare"})", server::CallEnded { "c-1", "solar flare" } },
        { "CallLogged", R"({"type":"CallLogged","entry":)" + pm_json + "}", server::CallLogged { pm_entry() } },
    });
    // With both keys of CallEnded gone only call_id is reported, so the first error ends the
    // reading. A null is a type error, not an absent field, and "Call_id" is an unknown key that
    // leaves call_id missing. Lengths in the array form leave out the kind name: ["CallBusy"] has
    // length 0 and ["CallAccepted","a","b"] length 2. Too few elements name the variant, too many
    // only the count.
    expect_fails({
        { "CallEnded, only reason", R"({"type":"CallEnded","reason":"hangup"})", "missing field `call_id`" },
        { "CallEnded, neither key", R"({"type":"CallEnded"})", "missing field `call_id`" },
        { "CallEnded, reason twice", R"({"type":"CallEnded","call_id":"c","reason":"a","reason":"b"})", "duplicate field `reason`" },
        { "CallEnded, reason as a list", R"({"type":"CallEnded","call_id":"c","reason":[]})", "invalid type: sequence, expected a string" },
        { "CallAccepted, id null", R"({"type":"CallAccepted","call_id":null})", "invalid type: null, expected a string" },
        { "CallAccepted, id as a number", R"({"type":"CallAccepted","call_id":17})", "invalid type: integer `17`, expected a string" },
        { "CallBusy without call_id", R"({"type":"CallBusy"})", "missing field `call_id`" },
        { "CallRejected, key in another case", R"({"type":"CallRejected","Call_id":"c-1"})", "missing field `call_id`" },
        { "CallBusy, name only", R"(["CallBusy"])", "invalid length 0, expected struct variant ServerMessage::CallBusy with 1 element" },
        { "CallIncoming, id only", R"(["CallIncoming","c-1"])", "invalid length 1, expected struct variant ServerMessage::CallIncoming with 2 elements" },
        { "CallAccepted, two texts", R"(["CallAccepted","a","b"])", "invalid length 2, expected 1 element in sequence" },
        { "CallIncoming, caller without name", R"({"type":"CallIncoming","call_id":"c","from":{"id":"db-2"}})", "missing field `name`" },
        { "CallLogged, entry without id", R"({"type":"CallLogged","entry":{"ts":"t","sender_id":"a","recipient_id":"b","sender_name":"A","message":"missed call"}})", "missing field `id`" },
        { "CallLogged, one element too many", R"(["CallLogged",)" + pm_json + ",1]", "invalid length 2, expected 1 element in sequence" },
    });
}

// The data member may be any JSON value, and the reader doesn't interpret it by kind: "bye" with
// false reads as well as an offer with its object.
TEST(CallKinds, SignalDataIsKeptWhole)
{
    auto offer = JsonValue::object({ { "type", "offer" }, { "sdp", "v=0\r\n" } });
    // Keys inside data are not fields of the message, so a repeated one is no error and the last
    // value wins, unlike a repeated "data" itself. Numbers keep their nature, 1.0 staying a float
    // beside the integer 0. The value 18446744073709551615 is the largest unsigned 64-bit integer
    // and must arrive exactly, which a double could not hold.
    expect_reads({
        { "offer", R"({"type":"CallSignal","call_id":"c-1","kind":"offer","data":{"type":"offer","sdp":"v=0\r\n"}})", server::CallSignal { "c-1", "offer", offer } },
        { "data null is present", R"({"type":"CallSignal","call_id":"c-1","kind":"answer","data":null})", server::CallSignal { "c-1", "answer", nullptr } },
        { "repeated key inside data, the last wins", R"({"type":"CallSignal","call_id":"c","kind":"offer","data":{"sdp":"old","sdp":"new"}})",
            server::CallSignal { "c", "offer", JsonValue::object({ { "sdp", "new" } }) } },
        { "data as a list, with numbers of both natures", R"({"type":"CallSignal","call_id":"c","kind":"ice","data":[0,1.0,-2,"x",true,{}]})",
            server::CallSignal { "c", "ice", JsonValue::array({ 0, 1.0, -2, "x", true, JsonValue::object({}) }) } },
        { "data as text", R"(["CallSignal","c","k","text"])", server::CallSignal { "c", "k", "text" } },
        { "data as a boolean, unknown kind", R"(["CallSignal","c","bye",false])", server::CallSignal { "c", "bye", false } },
        { "data as a large integer", R"(["CallSignal","c","k",18446744073709551615])", server::CallSignal { "c", "k", std::uint64_t(18446744073709551615u) } },
    });
    // A null counts as data, an absent key does not. The last row has six elements, and without
    // the kind name that makes the reported length of 5.
    expect_fails({
        { "data missing", R"({"type":"CallSignal","call_id":"c","kind":"offer"})", "missing field `data`" },
        { "data twice", R"({"type":"CallSignal","call_id":"c","kind":"offer","data":1,"data":1})", "duplicate field `data`" },
        { "kind null", R"({"type":"CallSignal","call_id":"c","kind":null,"data":1})", "invalid type: null, expected a string" },
        { "array form short", R"(["CallSignal","c","k"])", "invalid length 2, expected struct variant ServerMessage::CallSignal with 3 elements" },
        { "array form with three further values", R"(["CallSignal","c","k",null,1,2])", "invalid length 5, expected 3 elements in sequence" },
    });
}

TEST(CallKinds, SignalDataReachesTheCallerUnchanged)
{
    // The candidate's members come out ordered by key, whatever order the
    // frame gave them in, with their types intact.
    auto message = deserialize(R"({"type":"CallSignal","call_id":"c","kind":"ice","data":{"usernameFragment":null,"sdpMLineIndex":0,"sdpMid":"0","candidate":"candidate:1 1 udp 1 192.0.2.1 9 typ host"}})");
    // Fatal, since the next line dereferences the result.
    ASSERT_TRUE(message.has_value());
    // A reference into message, which therefore has to stay alive for the rest of the test.
    // std::get throws if the frame was read as another kind.
    auto const& data = std::get<server::CallSignal>(*message).data;
    // Checked before as_object() is used on it.
    ASSERT_EQ(data.kind(), JsonValue::Kind::Object);
    std::vector<std::string> keys;
    for (auto const& [key, value] : data.as_object())
        keys.push_back(key);
    // By byte value the capital 'L' sorts before 'i', which puts the index ahead of the mid.
    EXPECT_EQ(keys, (std::vector<std::string> { "candidate", "sdpMLineIndex", "sdpMid", "usernameFragment" }));
    // find returns a pointer, null for an absent key, so this must hold before the value is read.
    ASSERT_NE(data.find("sdpMLineIndex"), nullptr);
    EXPECT_EQ(data.find("sdpMLineIndex")->as_number().to_integer<int>(), 0);
    // A member that is null stays in the object with a null value; it is not treated as absent.
    EXPECT_TRUE(data.find("usernameFragment")->is_null());
}
