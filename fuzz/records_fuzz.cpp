// Feeds arbitrary text to the record readers. The first byte picks the
// record, the rest is the reply body or payload. Every reader must succeed or
// fail with an error; a record with both read paths must read the same on
// both; a text-path error names its position; and every safe file name keeps
// the promises of safe_file_name().

#include "desktop/text.h"
#include "json/json.h"
#include "records/list.h"
#include "records/records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool is_safe_byte_sequence(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
        // U+0080 to U+009F, the C1 controls.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0)
            return false;
    }
    return desktop::is_valid_utf8(name);
}

void check_safe_name(std::string_view input)
{
    std::string safe = records::safe_file_name(input);
    check(!safe.empty() && safe.size() <= 255 && safe != "." && safe != "..");
    check(is_safe_byte_sequence(safe));
    check(safe.front() != ' ' && safe.back() != ' ');
    // Never a hidden file.
    check(safe.front() != '.');
    // A name that is safe already stays as it is, so that cleaning twice
    // changes nothing.
    check(records::safe_file_name(safe) == safe);
    // Plain ASCII, so that no format or direction character is in it.
    bool ascii = std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    bool already_safe = !input.empty() && input.size() <= 255 && input.front() != '.' && input.front() != ' '
        && input.back() != ' ' && ascii && is_safe_byte_sequence(input);
    if (already_safe)
        check(safe == input);
}

// What a record promises beyond being read.
template<typename R>
void inspect(R const&)
{
}

void inspect(records::FileRef const& file) { check_safe_name(file.filename); }
void inspect(records::RoomFile const& file) { check_safe_name(file.filename); }

void inspect(records::EmojiData const& data)
{
    for (auto const& entry : data.emoji) {
        auto index = records::group_index(data, entry);
        auto name = records::group_name(data, entry);
        check(index.has_value() == (entry.g < data.groups.size()) && index.has_value() == name.has_value());
        if (index)
            check(*index == entry.g && *name == data.groups[*index]);
    }
}

template<typename T>
void inspect(std::vector<T> const& list)
{
    for (auto const& element : list)
        inspect(element);
}

// A text-path result: an error names where in the body it was found, and
// a body that reads is valid JSON.
template<typename T>
void check_text_result(records::Result<T> const& result, std::string_view text)
{
    if (!result) {
        check(result.error().message.find(" at line ") != std::string::npos);
        return;
    }
    check(json::parse(text).has_value());
    inspect(*result);
}

template<typename R>
void text_path(std::string_view text)
{
    check_text_result(R::from_json_text(text), text);
}

template<typename R>
void text_list(std::string_view text)
{
    check_text_result(records::list_from_json_text<R>(text), text);
}

template<typename R>
void value_path(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        return;
    auto record = R::from_json_value(std::move(*value));
    if (!record)
        check(!record.error().message.empty());
    else
        inspect(*record);
}

// Both paths read the same records from the same text; only the wording of
// a failure may differ.
template<typename T>
void check_paths_agree(records::Result<T> const& from_text, std::string_view text, records::Result<T> (*read_value)(json::Value))
{
    check_text_result(from_text, text);
    auto value = json::parse(text);
    if (!value) {
        check(!from_text);
        return;
    }
    auto from_value = read_value(std::move(*value));
    check(from_text.has_value() == from_value.has_value());
    if (from_text)
        check(*from_text == *from_value);
    else
        check(!from_value.error().message.empty());
}

template<typename R>
void both_paths(std::string_view text)
{
    check_paths_agree<R>(R::from_json_text(text), text, &R::from_json_value);
}

template<typename R>
records::Result<std::vector<R>> list_from_value(json::Value value)
{
    return json::from_value<std::vector<R>>(std::move(value));
}

template<typename R>
void both_list(std::string_view text)
{
    check_paths_agree<std::vector<R>>(records::list_from_json_text<R>(text), text, &list_from_value<R>);
}

using namespace records;

// New readers go at the end, so that the first bytes of the seeds keep
// their meaning.
constexpr void (*readers[])(std::string_view) = {
    check_safe_name,
    text_path<UserInfo>,
    text_path<LoginResponse>,
    text_path<RoomFile>,
    text_path<EmojiEntry>,
    text_path<EmojiData>,
    text_path<IceServer>,
    text_path<LinkPreview>,
    text_path<LinkPreviewAnswer>,
    text_path<ContactRow>,
    text_path<MemberInfo>,
    text_path<UserSearchHit>,
    text_path<RoomInfo>,
    text_path<Created>,
    text_path<Outcome>,
    text_path<Set>,
    text_path<IceServersAnswer>,
    text_path<Avail>,
    text_path<RoomPage>,
    text_path<PmPage>,
    text_path<Summary>,
    text_path<InviteResult>,
    text_path<ErrorAnswer>,
    text_list<RoomFile>,
    text_list<ContactRow>,
    text_list<MemberInfo>,
    text_list<UserSearchHit>,
    text_list<RoomInfo>,
    value_path<UnreadPmItem>,
    value_path<ConversationSummary>,
    value_path<UserData>,
    value_path<CallPeer>,
    value_path<ContactPeer>,
    both_paths<FileRef>,
    both_paths<ReplyRef>,
    both_paths<Reaction>,
    both_paths<ChatEntry>,
    both_paths<PmEntry>,
    both_paths<TaskItem>,
    both_paths<TaskList>,
    both_paths<TaskComment>,
    both_list<ChatEntry>,
    both_list<TaskList>,
    both_list<TaskComment>,
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<char const*>(data) + 1, size - 1);
    readers[data[0] % std::size(readers)](text);
    return 0;
}
