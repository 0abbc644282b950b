// Reading a page of room history: the text path straight into records, the
// buffered value, and the two JSON libraries of the system (DOM parses) on
// the same input, a 100-message page and a 10,000-message page. Each page
// comes with its keys in the order the records declare (how the service
// writes them, the reader's best case) and with each message's keys in a
// shuffled order. The *VsRapidJsonDom benchmarks time a reader and
// RapidJSON's DOM on the same page in alternate repetitions and print the
// ratio of the two; where simdjson is installed, *VsSimdjsonOnDemand does
// the same against simdjson's On-Demand API reading into the same records.

#include "interleaved.h"
#include "json/json.h"
#include "ratio_report.h"
#include "records/message_entry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#ifdef MORAVINE_HAVE_SIMDJSON
#    include "simdjson_page.h"
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

enum class KeyOrder {
    // As the records declare them, as the service writes them.
    Declared,
    // Every message's keys in an order of their own.
    Shuffled,
};

// A page as the service writes it: compact JSON, every key present, texts
// of varied length with the occasional escape and non-ASCII character,
// some attachments, replies and reactions. The content is the same in
// either key order.
std::string make_page(int count, KeyOrder order)
{
    std::mt19937 random(20240501);
    // The order has a generator of its own, so that both orders hold the
    // same messages.
    std::mt19937 shuffler(7);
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
        // Each member is written by a step of its own, so that the steps
        // can be put in another order; every random choice is made here.
        std::vector<std::function<void()>> members;
        std::string id = "msg-" + std::to_string(1000000 + i) + "-" + std::to_string(random() % 100000);
        members.push_back([&w, id] { w.member("id", id); });
        std::string ts = "2024-05-" + std::to_string(10 + i % 18) + "T1" + std::to_string(i % 10) + ":2" + std::to_string(i % 10) + ":0" + std::to_string(i % 10) + ".123+00:00";
        members.push_back([&w, ts] { w.member("ts", ts); });
        members.push_back([&w, sender] { w.member("sender_id", "db-" + std::to_string(100 + sender)); });
        members.push_back([&w, name = names[sender]] { w.member("sender_name", name); });
        members.push_back([&w, sender] { w.member("sender_role", sender == 0 ? "admin" : "user"); });
        std::string text;
        int length = 3 + pick(30);
        for (int k = 0; k < length; ++k) {
            if (k)
                text += pick(12) == 0 ? "\n" : " ";
            text += words[pick(20)];
        }
        if (pick(10) == 0)
            text += " \"quoted\"";
        members.push_back([&w, text] { w.member("message", text); });
        members.push_back([&w] { w.member("msg_type", ""); });
        bool file = pick(8) == 0;
        int file_size = file ? 100000 + pick(2000000) : 0;
        members.push_back([&w, file, file_size, i] {
            w.key("files");
            w.begin_array();
            if (file) {
                w.begin_object();
                w.member_integer("id", 5000 + i);
                w.member("filename", "photo_" + std::to_string(i) + ".jpg");
                w.member("mime", "image/jpeg");
                w.member_integer("size", file_size);
                w.member_integer("width", 1280);
                w.member_integer("height", 960);
                w.end_object();
            }
            w.end_array();
        });
        bool reply = pick(6) == 0;
        char const* replied_to = reply ? names[pick(5)] : "";
        members.push_back([&w, reply, replied_to, i] {
            w.key("reply_to");
            if (reply) {
                w.begin_object();
                w.member("id", "msg-" + std::to_string(1000000 + i / 2));
                w.member("sender_name", replied_to);
                w.member("excerpt", "an earlier message that is quoted");
                w.end_object();
            } else {
                w.null();
            }
        });
        bool reacted = pick(4) == 0;
        char const* reaction = reacted ? emoji[pick(4)] : "";
        int reactors = reacted ? pick(3) : 0;
        members.push_back([&w, reacted, reaction, reactors] {
            w.key("reactions");
            w.begin_array();
            if (reacted) {
                w.begin_object();
                w.member("emoji", reaction);
                w.key("user_ids");
                w.begin_array();
                for (int u = 0; u <= reactors; ++u)
                    w.string("db-" + std::to_string(100 + u));
                w.end_array();
                w.end_object();
            }
            w.end_array();
        });
        bool edited = pick(20) == 0;
        members.push_back([&w, edited] { w.member("edited", edited); });
        members.push_back([&w] { w.member("deleted", false); });
        members.push_back([&w] {
            w.key("task_list_id");
            w.null();
        });
        if (order == KeyOrder::Shuffled)
            std::shuffle(members.begin(), members.end(), shuffler);
        w.begin_object();
        for (auto const& write : members)
            write();
        w.end_object();
    }
    w.end_array();
    w.member("has_more", true);
    w.end_object();
    return out;
}

// Both orders of a page must read as the same records, or the shuffled one
// would measure something else.
std::string checked_pair(int count, KeyOrder order)
{
    auto page = make_page(count, order);
    if (order == KeyOrder::Shuffled) {
        auto declared = json::read_text<Page>(make_page(count, KeyOrder::Declared));
        auto shuffled = json::read_text<Page>(page);
        if (!declared || !shuffled || declared->messages != shuffled->messages) {
            std::fputs("the shuffled page does not read as the declared one\n", stderr);
            std::abort();
        }
    }
    return page;
}

// The pages by their benchmark arguments: the message count, and 1 for the
// shuffled key order.
std::string const& page_of(benchmark::State const& state)
{
    static std::string const pages[2][2] = {
        { checked_pair(100, KeyOrder::Declared), checked_pair(100, KeyOrder::Shuffled) },
        { checked_pair(10000, KeyOrder::Declared), checked_pair(10000, KeyOrder::Shuffled) },
    };
    return pages[state.range(0) == 100 ? 0 : 1][state.range(1) == 1 ? 1 : 0];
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
    auto const& text = page_of(state);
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

// A reader against RapidJSON's DOM on the same page, repetitions
// alternating; what each made is dropped with its clock stopped.
template<typename Read>
void versus_rapidjson(benchmark::State& state, Read read)
{
    auto const& text = page_of(state);
    int repeat = bench::run_interleaved(state, "rapidjson_dom", [&] { return read(text); },
        [&] { return rapidjson_dom<rapidjson::kParseDefaultFlags>(text); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * repeat * text.size()));
}

void TextPathRecordsVsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, text_path_records); }

#ifdef MORAVINE_HAVE_SIMDJSON
// The text path against simdjson On-Demand, both reading the page into the
// same records. simdjson wants its input padded; the padded copy is made
// once, outside the clock, and its parser is kept from one read to the next,
// as that library is meant to be used.
void TextPathRecordsVsSimdjsonOnDemand(benchmark::State& state)
{
    auto const& text = page_of(state);
    simdjson::padded_string padded(text);
    simdjson::ondemand::parser parser;
    auto check = bench::simd::page<Page>(parser, padded);
    auto ours = text_path_records(text);
    if (!check || !ours || check->messages != ours->messages) {
        state.SkipWithError("simdjson does not read the page as the text path does");
        return;
    }
    int repeat = bench::run_interleaved(state, "simdjson_ondemand", [&] { return text_path_records(text); },
        [&] { return bench::simd::page<Page>(parser, padded); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * repeat * text.size()));
}
#endif
void BufferedValueThenRecordsVsRapidJsonDom(benchmark::State& state) { versus_rapidjson(state, buffered_value_then_records); }

// The arguments: messages on the page, and the key order (0 declared, 1 shuffled).
void pages(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "messages", "shuffled" });
    for (int count : { 100, 10000 })
        for (int shuffled : { 0, 1 })
            b->Args({ count, shuffled });
}

}

BENCHMARK(TextPathRecords)->Apply(pages);
BENCHMARK(TextPathRecordsAndDrop)->Apply(pages);
BENCHMARK(BufferedValue)->Apply(pages);
BENCHMARK(BufferedValueThenRecords)->Apply(pages);
BENCHMARK(NlohmannDom)->Apply(pages);
BENCHMARK(NlohmannDomAndDrop)->Apply(pages);
BENCHMARK(RapidJsonDom)->Apply(pages);
BENCHMARK(RapidJsonDomAndDrop)->Apply(pages);
BENCHMARK(RapidJsonDomValidatingUtf8)->Apply(pages);
BENCHMARK(TextPathRecordsVsRapidJsonDom)->Apply(pages)->UseManualTime();
BENCHMARK(BufferedValueThenRecordsVsRapidJsonDom)->Apply(pages)->UseManualTime();
#ifdef MORAVINE_HAVE_SIMDJSON
BENCHMARK(TextPathRecordsVsSimdjsonOnDemand)->Apply(pages)->UseManualTime();
#endif

int main(int argc, char** argv)
{
    std::vector<bench::Ratio> ratios;
    for (int count : { 100, 10000 }) {
        for (int shuffled : { 0, 1 }) {
            auto args = "/messages:" + std::to_string(count) + "/shuffled:" + std::to_string(shuffled) + "/manual_time";
            auto what = std::to_string(count) + " messages, " + (shuffled ? "shuffled" : "declared") + " keys";
            ratios.push_back({ "TextPathRecordsVsRapidJsonDom" + args, {}, "page -> records vs RapidJSON DOM, " + what, "ratio_to_rapidjson_dom" });
            ratios.push_back({ "TextPathRecordsVsSimdjsonOnDemand" + args, {}, "page -> records vs simdjson On-Demand, " + what, "ratio_to_simdjson_ondemand" });
        }
    }
    return bench::run_with_ratios(argc, argv, ratios);
}
