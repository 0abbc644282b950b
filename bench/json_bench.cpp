// Reading a page of room history: the text path straight into records, the
// buffered value, and the two JSON libraries of the system (DOM parses) on
// the same input, a 100-message page and a 10,000-message page.

#include "json/json.h"
#include "records/message_entry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The service's own message records; the page is the bench's, since the
// service's page record is read from text only and the bench also reads it
// from a buffered value.
using records::ChatEntry;

struct Page {
    std::vector<ChatEntry> messages;
    bool has_more {};
};

constexpr auto json_fields(json::Tag<Page>)
{
    return json::record("Page", json::field("messages", &Page::messages), json::field("has_more", &Page::has_more));
}

// A page as the service writes it: compact JSON, every key present, texts
// of varied length with the occasional escape and non-ASCII character,
// some attachments, replies and reactions.
std::string make_page(int count)
{
    std::mt19937 random(20240501);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    char const* names[] = { "Ann Example", "Bo", "Chris Sample", "Dana Q. Person", "Émile Test" };
    char const* words[] = { "hello", "the", "meeting", "is", "moved", "to", "tomorrow", "ok", "thanks", "see", "you", "at", "noon", "café", "👍", "link:", "https://example.org/a/b?c=d", "and", "then", "we" };
    char const* emoji[] = { "👍", "❤️", "😂", "🎉" };

    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.key("messages");
    w.begin_array();
    for (int i = 0; i < count; ++i) {
        int sender = pick(5);
        w.begin_object();
        w.member("id", "msg-" + std::to_string(1000000 + i) + "-" + std::to_string(random() % 100000));
        w.member("ts", "2024-05-" + std::to_string(10 + i % 18) + "T1" + std::to_string(i % 10) + ":2" + std::to_string(i % 10) + ":0" + std::to_string(i % 10) + ".123+00:00");
        w.member("sender_id", "db-" + std::to_string(100 + sender));
        w.member("sender_name", names[sender]);
        w.member("sender_role", sender == 0 ? "admin" : "user");
        std::string text;
        int length = 3 + pick(30);
        for (int k = 0; k < length; ++k) {
            if (k)
                text += pick(12) == 0 ? "\n" : " ";
            text += words[pick(20)];
        }
        if (pick(10) == 0)
            text += " \"quoted\"";
        w.member("message", text);
        w.member("msg_type", "");
        w.key("files");
        w.begin_array();
        if (pick(8) == 0) {
            w.begin_object();
            w.member_integer("id", 5000 + i);
            w.member("filename", "photo_" + std::to_string(i) + ".jpg");
            w.member("mime", "image/jpeg");
            w.member_integer("size", 100000 + pick(2000000));
            w.member_integer("width", 1280);
            w.member_integer("height", 960);
            w.end_object();
        }
        w.end_array();
        w.key("reply_to");
        if (pick(6) == 0) {
            w.begin_object();
            w.member("id", "msg-" + std::to_string(1000000 + i / 2));
            w.member("sender_name", names[pick(5)]);
            w.member("excerpt", "an earlier message that is quoted");
            w.end_object();
        } else {
            w.null();
        }
        w.key("reactions");
        w.begin_array();
        if (pick(4) == 0) {
            w.begin_object();
            w.member("emoji", emoji[pick(4)]);
            w.key("user_ids");
            w.begin_array();
            for (int u = 0; u <= pick(3); ++u)
                w.string("db-" + std::to_string(100 + u));
            w.end_array();
            w.end_object();
        }
        w.end_array();
        w.member("edited", pick(20) == 0);
        w.member("deleted", false);
        w.key("task_list_id");
        w.null();
        w.end_object();
    }
    w.end_array();
    w.member("has_more", true);
    w.end_object();
    return out;
}

std::string const& page_of(int count)
{
    static std::string const small = make_page(100);
    static std::string const large = make_page(10000);
    return count == 100 ? small : large;
}

// Each contender reads the page and then drops what it read. With Drop::Timed
// the dropping is part of the measured time; with Drop::Untimed it happens
// with the clock stopped, which measures reading alone (the freeing of ten
// thousand records costs the allocator more than it costs a pool-based DOM).
enum class Drop {
    Timed,
    Untimed,
};

template<typename Read>
void run(benchmark::State& state, Drop drop, Read read)
{
    auto const& text = page_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = read(text);
        if (!result)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(result);
        if (drop == Drop::Untimed) {
            state.PauseTiming();
            result.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

std::optional<Page> text_path_records(std::string const& text)
{
    auto page = json::read_text<Page>(text);
    if (!page)
        return std::nullopt;
    return std::move(*page);
}

std::optional<json::Value> buffered_value(std::string const& text)
{
    auto value = json::parse(text);
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

std::optional<Page> buffered_value_then_records(std::string const& text)
{
    auto value = json::parse(text);
    if (!value)
        return std::nullopt;
    auto page = json::from_value<Page>(std::move(*value));
    if (!page)
        return std::nullopt;
    return std::move(*page);
}

std::optional<nlohmann::json> nlohmann_dom(std::string const& text)
{
    return nlohmann::json::parse(text);
}

template<unsigned Flags>
std::unique_ptr<rapidjson::Document> rapidjson_dom(std::string const& text)
{
    auto dom = std::make_unique<rapidjson::Document>();
    dom->Parse<Flags>(text.data(), text.size());
    if (dom->HasParseError())
        return nullptr;
    return dom;
}

void TextPathRecords(benchmark::State& state) { run(state, Drop::Untimed, text_path_records); }
void TextPathRecordsAndDrop(benchmark::State& state) { run(state, Drop::Timed, text_path_records); }
void BufferedValue(benchmark::State& state) { run(state, Drop::Untimed, buffered_value); }
void BufferedValueThenRecords(benchmark::State& state) { run(state, Drop::Untimed, buffered_value_then_records); }
void NlohmannDom(benchmark::State& state) { run(state, Drop::Untimed, nlohmann_dom); }
void NlohmannDomAndDrop(benchmark::State& state) { run(state, Drop::Timed, nlohmann_dom); }
void RapidJsonDom(benchmark::State& state) { run(state, Drop::Untimed, rapidjson_dom<rapidjson::kParseDefaultFlags>); }
void RapidJsonDomAndDrop(benchmark::State& state) { run(state, Drop::Timed, rapidjson_dom<rapidjson::kParseDefaultFlags>); }
// RapidJSON does not check UTF-8 by default; the text path always does.
void RapidJsonDomValidatingUtf8(benchmark::State& state) { run(state, Drop::Untimed, rapidjson_dom<rapidjson::kParseValidateEncodingFlag>); }

}

BENCHMARK(TextPathRecords)->Arg(100)->Arg(10000);
BENCHMARK(TextPathRecordsAndDrop)->Arg(100)->Arg(10000);
BENCHMARK(BufferedValue)->Arg(100)->Arg(10000);
BENCHMARK(BufferedValueThenRecords)->Arg(100)->Arg(10000);
BENCHMARK(NlohmannDom)->Arg(100)->Arg(10000);
BENCHMARK(NlohmannDomAndDrop)->Arg(100)->Arg(10000);
BENCHMARK(RapidJsonDom)->Arg(100)->Arg(10000);
BENCHMARK(RapidJsonDomAndDrop)->Arg(100)->Arg(10000);
BENCHMARK(RapidJsonDomValidatingUtf8)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
