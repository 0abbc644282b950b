// Frames per second through the live-session reader, for the frames a busy
// session carries most, side by side with independent JSON libraries that
// only parse the same frames into a document tree (no kinds, no checks).
// The *VsRapidJsonDom benchmarks time the reader and RapidJSON's DOM on the
// same frames in alternate repetitions and print the ratio of the two, for
// the frames as the service writes them ("type" first) and for the same
// frames with "type" last, as a serializer that orders keys otherwise or a
// proxy that rewrites frames sends them.

#include "interleaved.h"
#include "ratio_report.h"
#include "protocol/payload_reader.h"
#include "protocol/server_message.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The raw string literal keeps the backslashes around staging as JSON escapes, so the readers have
// to unescape text here. The nested reply_to object has members of its own, which the typing frame
// lacks.
std::string user_chat_frame()
{
    return R"({"type":"UserChat","id":"db-1042","message_id":"6f1c2b9e-4a1d-4c55-9d0e-3f2a1b7c8d90","message":"Sounds good, I'll push the release notes after lunch. Can you check the \"staging\" build?","reply_to":{"id":"5e0b1a8d-3c2f-4b44-8e9d-2e19a0b6c7f8","sender_name":"Ann Lee","excerpt":"Is the build ready?"}})";
}

std::string typing_frame()
{
    return R"({"type":"Typing","from":"db-1042","name":"Bo Berg","room_id":17})";
}

// Builds a frame with count users, comma-separated. Every seventh user from the first is an admin,
// so 25 users hold four of them: 0, 7, 14 and 21.
std::string users_frame(int count)
{
    std::string frame = R"({"type":"Users","users":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            frame += ',';
        // fmt reads doubled braces as literal ones, so the object's own braces are doubled here.
        // The opening and closing pieces of the frame do not pass through fmt and keep single
        // braces.
        frame += fmt::format(R"({{"id":"db-{}","name":"User number {}","role":"{}","photo_url":"/uploads/avatars/{}.jpg","username":"user{}","current_room_id":17}})",
            1000 + i, i, i % 7 == 0 ? "admin" : "user", 1000 + i, i);
    }
    frame += "]}";
    return frame;
}

// Builds one history page in which two peers take turns: even messages come from db-1042, odd ones
// from db-2001. A reaction sits on every fifth message from the first, so a page of 50 has ten.
std::string private_history_frame(int count)
{
    std::string frame = R"({"type":"PrivateHistory","peer_id":"db-2001","messages":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            frame += ',';
        bool mine = i % 2 == 0;
        // The braces after "reactions" are a placeholder for the last argument, not an empty
        // object; that argument is a ready-made JSON array. Minutes and seconds wrap at 60 to stay
        // valid: message 9 gets 10:09:03, since 9 * 7 % 60 is 3.
        frame += fmt::format(R"({{"id":"d-17000000{:05}-{}","ts":"2024-05-01T10:{:02}:{:02}.123+00:00","sender_id":"{}","recipient_id":"{}","sender_name":"{}","sender_role":"user","message":"Message {} of the conversation, with a little text in it so that it looks real enough.","msg_type":"","files":[],"reactions":{},"reply_to":null,"edited":false,"deleted":false}})",
            i, i, i % 60, (i * 7) % 60, mine ? "db-1042" : "db-2001", mine ? "db-2001" : "db-1042", mine ? "Bo Berg" : "Cy Dahl", i,
            i % 5 == 0 ? "[{\"emoji\":\"\xF0\x9F\x91\x8D\",\"user_ids\":[\"db-1042\"]}]" : "[]");
        // Messages 3, 13, 23 and so on get a picture, five in a page of 50. The search runs
        // backwards so that it finds the message just appended and not an earlier one with an
        // empty list. The 9 is the length of "files":[ with its quotes, which puts the picture
        // between the brackets.
        if (i % 10 == 3) {
            // Now and then a picture.
            frame.insert(frame.rfind(R"("files":[])") + 9, R"({"id":88,"filename":"photo.jpg","mime":"image/jpeg","size":183422,"width":1280,"height":960})");
        }
    }
    frame += R"(],"can_send":true,"has_more":true})";
    return frame;
}

// The same frame with its leading "type" member moved to the end.
std::string type_last(std::string const& frame)
{
    // The head ends with the quote that opens the type's name, so the search from head.size(),
    // which is 9, finds the closing one. In a Typing frame the name fills 9 to 14 and name_end is
    // 15.
    constexpr std::string_view head = R"({"type":")";
    auto name_end = frame.find('"', head.size());
    // The order of the tests matters: name_end is compared with npos before it is used as an
    // index. The comma must follow because a frame with no member besides "type" would have
    // nothing to move it behind.
    if (!frame.starts_with(head) || name_end == std::string::npos || frame[name_end + 1] != ',' || frame.back() != '}') {
        fmt::print(stderr, "bench frame does not start with its type\n");
        std::abort();
    }
    // Starting after the brace, name_end characters reach exactly to the closing quote: for
    // Typing, 1 to 15, which is "type":"Typing".
    auto member = frame.substr(1, name_end);
    // The middle part starts after the comma and leaves out the final brace, which is added again
    // at the end. One comma is dropped and one added, so the result is as long as the input and
    // bytes per second stay comparable between the two orders.
    return "{" + frame.substr(name_end + 2, frame.size() - name_end - 3) + "," + member + "}";
}

// The batches hold pointers to this object's own strings, so a copy would still point into the
// object it was made from. Use it through frames(), which hands out a single instance by
// reference.
struct Frames {
    std::string user_chat = user_chat_frame();
    std::string typing = typing_frame();
    std::string users = users_frame(25);
    std::string history = private_history_frame(50);
    // Members are initialised in the order of their declaration, so the strings with "type" last
    // must stay below the ones they are made from.
    std::string user_chat_last = type_last(user_chat);
    std::string typing_last = type_last(typing);
    std::string users_last = type_last(users);
    std::string history_last = type_last(history);
    // A live session's traffic: mostly chat and typing, now and then a user
    // list or a history page; and the same with "type" last.
    std::vector<std::string const*> mix;
    std::vector<std::string const*> mix_type_last;

    // Both batches get the same 32 frames in the same order: ten chats, twenty typing notices, one
    // user list and one history page. Only the place of "type" differs between them, so a change
    // to one batch belongs in the other too.
    Frames()
    {
        for (int i = 0; i < 10; ++i) {
            mix.push_back(&user_chat);
            mix.push_back(&typing);
            mix.push_back(&typing);
            mix_type_last.push_back(&user_chat_last);
            mix_type_last.push_back(&typing_last);
            mix_type_last.push_back(&typing_last);
        }
        mix.push_back(&users);
        mix.push_back(&history);
        mix_type_last.push_back(&users_last);
        mix_type_last.push_back(&history_last);
    }
};

// Built on the first call and kept until the program ends, so the pointers that the batches and
// one() take from it stay valid for every benchmark.
Frames const& frames()
{
    static Frames const f;
    return f;
}

// Stops the whole program when a frame does not read, since timing an early error return would
// give a figure that looks fast and means nothing. Callers run it before their timed loop, so its
// cost is not measured.
void check_reads(std::string const& frame)
{
    auto message = protocol::deserialize(frame);
    if (!message.has_value()) {
        fmt::print(stderr, "bench frame does not read: {}\n", message.error().message);
        std::abort();
    }
    // Moving "type" must not change what the frame says.
    if (frame.starts_with(R"({"type":")")) {
        // Only frames that start with "type" get here; type_last() would abort on one that has
        // already been rearranged.
        auto moved = protocol::deserialize(type_last(frame));
        if (moved && *moved == *message)
            return;
        fmt::print(stderr, "bench frame reads otherwise with its type last\n");
        std::abort();
    }
}

// Times parse over a whole batch, so one iteration is one pass through all its frames and the time
// shown is per batch. The batch must not be empty, because the mean frame size divides by its
// length.
template<typename Parse>
void run(benchmark::State& state, std::vector<std::string const*> const& batch, Parse parse)
{
    std::size_t bytes = 0;
    for (auto const* frame : batch) {
        bytes += frame->size();
        check_reads(*frame);
    }
    for (auto _ : state) {
        for (auto const* frame : batch)
            parse(*frame);
    }
    // Counting frames and not passes makes the item rate frames per second: 100 iterations of the
    // mix count as 3,200 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(batch.size());
}

// The result is destroyed on return, so the time covers building the message and freeing it.
// DoNotOptimize keeps the compiler from dropping work whose result is not otherwise used.
void ours(std::string const& frame)
{
    auto message = protocol::deserialize(frame);
    benchmark::DoNotOptimize(message);
}

// The buffered road alone: what a frame costs whose "type" does not come
// first, and what every frame cost before the short road existed.
void buffered(std::string const& frame)
{
    auto message = protocol::detail::deserialize_buffered(frame);
    benchmark::DoNotOptimize(message);
}

// parse() throws on malformed JSON; run() has already put each frame through check_reads() before
// this is timed.
void theirs(std::string const& frame)
{
    auto document = nlohmann::json::parse(frame);
    benchmark::DoNotOptimize(document);
}

// What a batch made, kept until the clock has stopped.
struct Made {
    std::size_t count { 0 };
    // True as soon as one frame of the batch was read, and false for an empty batch.
    explicit operator bool() const { return count != 0; }
};

// The reader against RapidJSON's DOM on the same batch, repetitions
// alternating. Each side's results are dropped as it goes, as a session
// drops a frame's message once it is posted.
void versus_rapidjson(benchmark::State& state, std::vector<std::string const*> const& batch)
{
    std::size_t bytes = 0;
    for (auto const* frame : batch) {
        bytes += frame->size();
        check_reads(*frame);
    }
    int repeat = bench::run_interleaved(state, "rapidjson_dom",
        [&] {
            Made made;
            for (auto const* frame : batch) {
                auto message = protocol::deserialize(*frame);
                benchmark::DoNotOptimize(message);
                made.count += message.has_value();
            }
            return made;
        },
        [&] {
            Made made;
            for (auto const* frame : batch) {
                // A new document for each frame, so its memory pool is set up and released within
                // the pass, as the message is on the other side. Parse() with a length copies the
                // strings it needs and leaves the shared frame unchanged.
                rapidjson::Document document;
                document.Parse(frame->data(), frame->size());
                benchmark::DoNotOptimize(document);
                made.count += !document.HasParseError();
            }
            return made;
        });
    // The iteration count is read after the run is over, and each iteration counts as repeat
    // passes over the batch: with a repeat of 4, ten iterations of the mix give 1,280 frames.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * repeat * batch.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * repeat * bytes));
}

// Keeps only the address, so the string must outlive the returned batch; the callers pass members
// of frames().
std::vector<std::string const*> one(std::string const& frame) { return { &frame }; }

void BM_Mix_Deserialize(benchmark::State& state) { run(state, frames().mix, ours); }
void BM_Mix_NlohmannDom(benchmark::State& state) { run(state, frames().mix, theirs); }
void BM_Mix_BufferedRoad(benchmark::State& state) { run(state, frames().mix, buffered); }
void BM_UserChat_Deserialize(benchmark::State& state) { run(state, one(frames().user_chat), ours); }
void BM_UserChat_NlohmannDom(benchmark::State& state) { run(state, one(frames().user_chat), theirs); }
void BM_Typing_Deserialize(benchmark::State& state) { run(state, one(frames().typing), ours); }
void BM_Typing_NlohmannDom(benchmark::State& state) { run(state, one(frames().typing), theirs); }
void BM_Users25_Deserialize(benchmark::State& state) { run(state, one(frames().users), ours); }
void BM_Users25_NlohmannDom(benchmark::State& state) { run(state, one(frames().users), theirs); }
void BM_PrivateHistory50_Deserialize(benchmark::State& state) { run(state, one(frames().history), ours); }
void BM_PrivateHistory50_NlohmannDom(benchmark::State& state) { run(state, one(frames().history), theirs); }
void BM_MixTypeLast_Deserialize(benchmark::State& state) { run(state, frames().mix_type_last, ours); }
void BM_Mix_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, frames().mix); }
void BM_MixTypeLast_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, frames().mix_type_last); }
void BM_UserChatTypeLast_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().user_chat_last)); }
void BM_PrivateHistory50TypeLast_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().history_last)); }
void BM_UserChat_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().user_chat)); }
void BM_Typing_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().typing)); }
void BM_Users25_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().users)); }
void BM_PrivateHistory50_VsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, one(frames().history)); }

}

BENCHMARK(BM_Mix_Deserialize);
BENCHMARK(BM_Mix_NlohmannDom);
BENCHMARK(BM_Mix_BufferedRoad);
BENCHMARK(BM_MixTypeLast_Deserialize);
BENCHMARK(BM_UserChat_Deserialize);
BENCHMARK(BM_UserChat_NlohmannDom);
BENCHMARK(BM_Typing_Deserialize);
BENCHMARK(BM_Typing_NlohmannDom);
BENCHMARK(BM_Users25_Deserialize);
BENCHMARK(BM_Users25_NlohmannDom);
BENCHMARK(BM_PrivateHistory50_Deserialize);
BENCHMARK(BM_PrivateHistory50_NlohmannDom);
// With manual time the benchmark reports its own durations in place of the library's clock. It
// also adds "/manual_time" to the reported name, which main() relies on to find these runs.
BENCHMARK(BM_Mix_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_UserChat_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_Typing_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_Users25_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_PrivateHistory50_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_MixTypeLast_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_UserChatTypeLast_VsRapidJsonDom)->UseManualTime();
BENCHMARK(BM_PrivateHistory50TypeLast_VsRapidJsonDom)->UseManualTime();

int main(int argc, char** argv)
{
    // Builds the full reported name from its middle part: "Mix" becomes
    // "BM_Mix_VsRapidJsonDom/manual_time". No second benchmark is named, because both sides were
    // timed within the one run. Renaming a benchmark or dropping UseManualTime() means changing
    // this string too.
    auto ratio = [](std::string run, std::string label) {
        return bench::Ratio { "BM_" + run + "_VsRapidJsonDom/manual_time", {}, label, "ratio_to_rapidjson_dom" };
    };
    return bench::run_with_ratios(argc, argv,
        {
            ratio("Mix", "frame mix, \"type\" first vs RapidJSON DOM"),
            ratio("MixTypeLast", "frame mix, \"type\" last vs RapidJSON DOM"),
            ratio("UserChat", "UserChat, \"type\" first vs RapidJSON DOM"),
            ratio("UserChatTypeLast", "UserChat, \"type\" last vs RapidJSON DOM"),
            ratio("PrivateHistory50", "PrivateHistory 50, \"type\" first vs RapidJSON DOM"),
            ratio("PrivateHistory50TypeLast", "PrivateHistory 50, \"type\" last vs RapidJSON DOM"),
        });
}
