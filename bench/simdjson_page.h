/*
 * Reads one page of chat history in a single forward pass: page walks the top-level object and
 * passes each message to entry, which passes nested objects on to file, reply and reaction. Values
 * are consumed while the parser stands on them, so each helper has to finish with a value before
 * its loop moves on. No error code is tested along the way; simdjson's throwing conversions carry
 * a failure from any depth up to the catch in page.
 */
#pragma once

// A history page read into the same records through simdjson's On-Demand
// API, as a program that used that library would write it: every object's
// fields looked up by key in any order, strings copied out unescaped. Only
// the successful read is measured, so errors simply end the read.

#include "records/message_entry.h"

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench::simd {

using simdjson::ondemand::array;
using simdjson::ondemand::object;
using simdjson::ondemand::value;

// The view points into the parser's own string buffer, which the next document reuses, so the copy
// is what lets a record outlive the parse. A value that is not a string, null included, throws
// here.
inline std::string text(value v) { return std::string(std::string_view(v.get_string())); }

inline records::FileRef file(object o)
{
    records::FileRef out;
    // Unknown keys need no branch: advancing the loop skips a value that was not read. A key that
    // is absent leaves its member at the default.
    for (auto field : o) {
        std::string_view key = field.unescaped_key();
        value v = field.value();
        if (key == "id")
            out.id = static_cast<std::int32_t>(std::int64_t(v.get_int64()));
        else if (key == "filename")
            out.filename = text(v);
        else if (key == "mime")
            out.mime = text(v);
        else if (key == "size")
            out.size = v.get_int64();
        else if (key == "width")
            out.width = static_cast<std::int32_t>(std::int64_t(v.get_int64()));
        else if (key == "height")
            out.height = static_cast<std::int32_t>(std::int64_t(v.get_int64()));
    }
    return out;
}

inline records::ReplyRef reply(object o)
{
    records::ReplyRef out;
    for (auto field : o) {
        std::string_view key = field.unescaped_key();
        value v = field.value();
        if (key == "id")
            out.id = text(v);
        else if (key == "sender_name")
            out.sender_name = text(v);
        else if (key == "excerpt")
            out.excerpt = text(v);
    }
    return out;
}

inline records::Reaction reaction(object o)
{
    records::Reaction out;
    for (auto field : o) {
        std::string_view key = field.unescaped_key();
        value v = field.value();
        if (key == "emoji") {
            out.emoji = text(v);
        } else if (key == "user_ids") {
            // Ids are appended in document order, without looking for duplicates.
            for (auto id : array(v))
                out.user_ids.push_back(text(id.value()));
        }
    }
    return out;
}

inline records::ChatEntry entry(object o)
{
    records::ChatEntry out;
    for (auto field : o) {
        std::string_view key = field.unescaped_key();
        value v = field.value();
        if (key == "id") {
            out.id = text(v);
        } else if (key == "ts") {
            out.ts = text(v);
        } else if (key == "sender_id") {
            out.sender_id = text(v);
        } else if (key == "sender_name") {
            out.sender_name = text(v);
        } else if (key == "sender_role") {
            out.sender_role = text(v);
        } else if (key == "message") {
            out.message = text(v);
        } else if (key == "msg_type") {
            out.msg_type = text(v);
        } else if (key == "files") {
            for (auto f : array(v))
                out.files.push_back(file(f.value()));
        } else if (key == "reply_to") {
            // Null has to be tested first, since converting it to an object would throw and lose
            // the whole page.
            if (!v.is_null())
                out.reply_to = reply(v);
        } else if (key == "reactions") {
            for (auto r : array(v))
                out.reactions.push_back(reaction(r.value()));
        } else if (key == "edited") {
            out.edited = v.get_bool();
        } else if (key == "deleted") {
            out.deleted = v.get_bool();
        } else if (key == "task_list_id") {
            // As with reply_to, null leaves the default in place instead of failing in get_int64.
            if (!v.is_null())
                out.task_list_id = static_cast<std::int32_t>(std::int64_t(v.get_int64()));
        }
    }
    return out;
}

// Page needs a messages container that takes ChatEntry and a has_more that can be set from a bool.
template<typename Page>
std::optional<Page> page(simdjson::ondemand::parser& parser, simdjson::padded_string const& text)
{
    try {
        Page out;
        // The document reads from both the parser and the text, so both must stay alive and the
        // parser must not start another document until the loop ends.
        auto document = parser.iterate(text);
        for (auto field : object(document.get_object())) {
            std::string_view key = field.unescaped_key();
            value v = field.value();
            if (key == "messages") {
                for (auto message : array(v))
                    out.messages.push_back(entry(message.value()));
            } else if (key == "has_more") {
                out.has_more = v.get_bool();
            }
        }
        return out;
    } catch (simdjson::simdjson_error const&) {
        // Messages already read are dropped with the local Page, so a caller gets a full page or
        // nothing.
        return std::nullopt;
    }
}

}
