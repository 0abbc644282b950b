// The reading of one frame: finding the kind and handing the payload to the
// kind's reader.

#include "json/reader.h"
#include "json/value.h"
#include "protocol/payload_reader.h"
#include "protocol/server_message.h"

#include <array>
#include <type_traits>
#include <utility>

namespace protocol {

namespace {

using Result = util::Expected<ServerMessage, json::Error>;
using PayloadReader = Result (*)(json::Value&&);
using PayloadStreamer = bool (*)(json::Reader&, ServerMessage&, detail::TagPlace);
using UnitMaker = ServerMessage (*)();

// The kinds without fields are the empty structs.
template<typename Kind>
constexpr bool has_fields = !std::is_empty_v<Kind>;

template<typename Kind>
constexpr PayloadReader reader_for()
{
    if constexpr (has_fields<Kind>)
        return &detail::read_fields<Kind>;
    else
        return nullptr;
}

template<typename Kind>
constexpr PayloadStreamer streamer_for()
{
    if constexpr (has_fields<Kind>)
        return &detail::stream_fields<Kind>;
    else
        return nullptr;
}

template<std::size_t I>
ServerMessage make_unit()
{
    return ServerMessage(std::in_place_index<I>);
}

template<std::size_t... I>
constexpr auto make_readers(std::index_sequence<I...>)
{
    return std::array<PayloadReader, sizeof...(I)> { reader_for<std::variant_alternative_t<I, ServerMessage>>()... };
}

template<std::size_t... I>
constexpr auto make_streamers(std::index_sequence<I...>)
{
    return std::array<PayloadStreamer, sizeof...(I)> { streamer_for<std::variant_alternative_t<I, ServerMessage>>()... };
}

template<std::size_t... I>
constexpr auto make_units(std::index_sequence<I...>)
{
    return std::array<UnitMaker, sizeof...(I)> { (has_fields<std::variant_alternative_t<I, ServerMessage>> ? nullptr : &make_unit<I>)... };
}

constexpr auto readers = make_readers(std::make_index_sequence<server_kind_count> {});
constexpr auto streamers = make_streamers(std::make_index_sequence<server_kind_count> {});
constexpr auto units = make_units(std::make_index_sequence<server_kind_count> {});

constexpr std::string_view frame_type_text = "internally tagged enum ServerMessage";
constexpr std::string_view tag_type_text = "variant identifier";
constexpr std::string_view tag_key = "type";

// What the frame held besides the kind's name. The values of a kind
// without fields are checked for well-formedness but not kept when the kind
// is known before them, which it usually is, since "type" tends to come
// first; only their number matters then, for the array form.
struct Frame {
    std::size_t index { other_index };
    json::Members members;
    json::Elements elements;
    std::size_t element_count { 0 };
    bool array_form { false };
};

bool keeps_values(bool tag_seen, std::size_t index)
{
    return !tag_seen || readers[index] != nullptr;
}

json::Text key_text(json::Reader& reader, std::string_view key)
{
    // A key decoded from escapes sits in the reader's scratch buffer, which
    // the next read reuses; a plain key is a slice of the frame's text.
    if (reader.last_string_was_slice())
        return json::Text::borrowed(key);
    return json::Text::owned(std::string(key));
}

// The kind's name: the value of "type", or the first element of the array
// form. A number is never taken for a kind's index.
bool read_tag(json::Reader& reader, Frame& frame)
{
    if (reader.peek() != json::Token::String)
        return reader.fail_unexpected(tag_type_text);
    std::string_view name;
    if (!reader.read_string(name))
        return false;
    frame.index = tag_index(name);
    return true;
}

bool read_object_frame(json::Reader& reader, Frame& frame)
{
    if (!reader.begin_object())
        return false;
    bool tag_seen = false;
    std::string_view key;
    for (;;) {
        json::Step step = reader.next_member(key);
        if (step == json::Step::End)
            break;
        if (step == json::Step::Failed)
            return false;
        if (key == tag_key) {
            // The second "type" is refused at its key, before its value.
            if (tag_seen)
                return reader.fail_at(reader.key_end(), json::duplicate_field(tag_key));
            if (!read_tag(reader, frame))
                return false;
            tag_seen = true;
            continue;
        }
        if (!keeps_values(tag_seen, frame.index)) {
            if (!reader.skip_value())
                return false;
            continue;
        }
        frame.members.push_back(json::Member { key_text(reader, key), json::Value() });
        if (!json::parse_value(reader, frame.members.back().value))
            return false;
    }
    if (!tag_seen)
        return reader.fail(json::missing_field(tag_key));
    return true;
}

bool read_array_frame(json::Reader& reader, Frame& frame)
{
    frame.array_form = true;
    if (!reader.begin_array())
        return false;
    json::Step step = reader.next_element();
    if (step == json::Step::Failed)
        return false;
    if (step == json::Step::End)
        return reader.fail(json::missing_field(tag_key));
    if (!read_tag(reader, frame))
        return false;
    bool keep = keeps_values(true, frame.index);
    for (;;) {
        step = reader.next_element();
        if (step == json::Step::End)
            return true;
        if (step == json::Step::Failed)
            return false;
        ++frame.element_count;
        if (!keep) {
            if (!reader.skip_value())
                return false;
            continue;
        }
        frame.elements.emplace_back();
        if (!json::parse_value(reader, frame.elements.back()))
            return false;
    }
}

Result dispatch(Frame&& frame)
{
    if (PayloadReader read = readers[frame.index]) {
        if (frame.array_form)
            return read(json::Value::array(std::move(frame.elements)));
        return read(json::Value::object(std::move(frame.members)));
    }
    // A kind without fields drops whatever members came with it, but its
    // array form must end right after the name.
    if (frame.array_form && frame.element_count != 0)
        return util::unexpected(json::invalid_length(frame.element_count, json::elements_in_sequence(0)));
    return units[frame.index]();
}

// Stands for "no kind found" on the short road.
constexpr std::size_t no_kind = server_kind_count;

// The kind of a frame whose "type" member comes last, from the end of the
// text: a serializer that sorts its keys or appends the tag puts it there.
// It is only a guess (the text is not parsed); the payload's reader checks
// it at the member itself. no_kind when the end does not look like that.
std::size_t tag_from_tail(std::string_view text)
{
    auto end = text.size();
    auto back_over_space = [&] {
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == '\t'))
            --end;
    };
    auto back_over = [&](char c) {
        back_over_space();
        if (end == 0 || text[end - 1] != c)
            return false;
        --end;
        return true;
    };
    if (!back_over('}') || !back_over('"'))
        return no_kind;
    auto name_end = end;
    while (end > 0 && text[end - 1] != '"') {
        // A name with an escape is left to the member-by-member search.
        if (text[end - 1] == '\\' || static_cast<unsigned char>(text[end - 1]) < 0x20)
            return no_kind;
        --end;
    }
    if (end == 0)
        return no_kind;
    auto name_begin = end--;
    if (!back_over(':') || !back_over('"'))
        return no_kind;
    if (end < tag_key.size() + 1 || text.substr(end - tag_key.size() - 1, tag_key.size() + 1) != R"("type)")
        return no_kind;
    end -= tag_key.size() + 1;
    back_over_space();
    if (end == 0 || (text[end - 1] != ',' && text[end - 1] != '{'))
        return no_kind;
    return tag_index(text.substr(name_begin, name_end - name_begin));
}

// The kind of a frame whose "type" member is not its first, found by
// skipping the members before it; no_kind when there is none or anything
// on the way fails.
std::size_t find_tag(std::string_view text)
{
    json::Reader reader(text);
    if (reader.peek() != json::Token::Object || !reader.begin_object())
        return no_kind;
    std::string_view key;
    for (;;) {
        if (reader.next_member(key) != json::Step::Item)
            return no_kind;
        if (key == tag_key) {
            std::string_view name;
            if (reader.peek() != json::Token::String || !reader.read_string(name))
                return no_kind;
            return tag_index(name);
        }
        if (!reader.skip_value())
            return no_kind;
    }
}

// The payload of a frame object of a known kind, up to the end of the text.
bool stream_payload(json::Reader& reader, std::size_t index, detail::TagPlace place, ServerMessage& out)
{
    if (PayloadStreamer stream = streamers[index]) {
        if (!stream(reader, out, place))
            return false;
    } else {
        bool tag_ahead = place == detail::TagPlace::Ahead;
        std::string_view key;
        for (;;) {
            json::Step step = reader.next_member(key);
            if (step == json::Step::End)
                break;
            if (step == json::Step::Failed)
                return false;
            if (key == tag_key) {
                if (!tag_ahead || !detail::read_tag_in_place(reader, index))
                    return false;
                tag_ahead = false;
                continue;
            }
            if (!reader.skip_value())
                return false;
        }
        if (tag_ahead)
            return false;
        out = units[index]();
    }
    return reader.finish();
}

// The short road, for the common frame: an object with its "type" member
// anywhere in it. Its payload is read straight from the text into the
// message, with no buffered value in between; when "type" is not the first
// member, the kind is found first and the payload then read from its first
// member on. Whatever this road does not read as a whole (any error, a
// second "type", text after the frame) it leaves to the buffered road,
// which reads the frame again and words the error; so the two roads agree
// on every frame, and failures, which are rare, take both.
bool stream_frame(std::string_view text, ServerMessage& out)
{
    json::Reader reader(text);
    if (reader.peek() != json::Token::Object || !reader.begin_object())
        return false;
    std::string_view key;
    if (reader.next_member(key, tag_key) != json::Step::Item)
        return false;
    if (key == tag_key) {
        std::string_view name;
        if (reader.peek() != json::Token::String || !reader.read_string(name))
            return false;
        return stream_payload(reader, tag_index(name), detail::TagPlace::Read, out);
    }
    std::size_t index = tag_from_tail(text);
    if (index == no_kind)
        index = find_tag(text);
    if (index == no_kind)
        return false;
    json::Reader again(text);
    if (again.peek() != json::Token::Object || !again.begin_object())
        return false;
    return stream_payload(again, index, detail::TagPlace::Ahead, out);
}

}

namespace detail {

std::optional<ServerMessage> read_straight(std::string_view text)
{
    ServerMessage message;
    if (!stream_frame(text, message))
        return std::nullopt;
    return message;
}

bool read_tag_in_place(json::Reader& reader, std::size_t kind)
{
    std::string_view name;
    return reader.peek() == json::Token::String && reader.read_string(name) && tag_index(name) == kind;
}

}

Result deserialize(std::string_view text)
{
    Result message;
    if (!stream_frame(text, *message))
        message = detail::deserialize_buffered(text);
    return message;
}

namespace detail {

Result deserialize_buffered(std::string_view text)
{
    json::Reader reader(text);
    Frame frame;
    bool read = false;
    switch (reader.peek()) {
    case json::Token::Object:
        read = read_object_frame(reader, frame);
        break;
    case json::Token::Array:
        read = read_array_frame(reader, frame);
        break;
    default:
        read = reader.fail_unexpected(frame_type_text);
        break;
    }
    if (!read)
        return util::unexpected(reader.take_error());

    // The payload is read before the rest of the text is looked at, so a
    // payload that fails is reported even when text follows the frame.
    Result message = dispatch(std::move(frame));
    if (!message)
        return message;
    if (!reader.finish())
        return util::unexpected(reader.take_error());
    return message;
}

}

}
