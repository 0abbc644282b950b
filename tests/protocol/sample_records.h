#pragma once

// A few records as the service sends them inside payloads, each with the
// value it must read as, so that payload tests can embed them without
// repeating the record's own tests.

#include "records/attachment.h"
#include "records/message_entry.h"

#include <string>

namespace protocol::testing {

inline std::string const chat_json = R"({"sender_id":"db-1","sender_name":"Ann","message":"hi"})";
inline records::ChatEntry chat_entry()
{
    return { .sender_id = "db-1", .sender_name = "Ann", .message = "hi" };
}

inline std::string const pm_json = R"({"id":"d-1","ts":"2024-05-01T10:00:00Z","sender_id":"db-1","recipient_id":"db-2","sender_name":"Ann","message":"hey"})";
inline records::PmEntry pm_entry()
{
    return { .id = "d-1", .ts = "2024-05-01T10:00:00Z", .sender_id = "db-1", .recipient_id = "db-2", .sender_name = "Ann", .message = "hey" };
}

inline std::string const file_json = R"({"id":5,"filename":"a.png","mime":"image/png","size":5000000000,"width":640,"height":480})";
inline records::FileRef file_ref()
{
    return { .id = 5, .filename = "a.png", .mime = "image/png", .size = 5000000000, .width = 640, .height = 480 };
}

inline std::string const reply_json = R"({"id":"m0","sender_name":"Bo","excerpt":"earlier"})";
inline records::ReplyRef reply_ref()
{
    return { .id = "m0", .sender_name = "Bo", .excerpt = "earlier" };
}

inline std::string const reaction_json = "{\"emoji\":\"\xF0\x9F\x91\x8D\",\"user_ids\":[\"db-1\",\"db-2\"]}";
inline records::Reaction reaction()
{
    return { .emoji = "\xF0\x9F\x91\x8D", .user_ids = { "db-1", "db-2" } };
}

}
