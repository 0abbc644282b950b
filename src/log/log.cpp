/*
 * Keeps one spdlog logger per target in a process-wide registry, all of them writing to one shared
 * stderr sink. logger() creates a logger on first use, while init() replaces the filter and the
 * sink and applies both to the loggers that already exist; each holds the registry's mutex. A
 * filter text becomes a default level and a list of rules, from which Filter::level_for picks the
 * level of each target.
 */
#include "log/log.h"

#include "log/escape.h"
#include "util/ascii.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace logging {

namespace {

struct Registry {
    // Guards the fields below; init() and logger() hold it for their whole work on them.
    std::mutex mutex;
    Filter filter;
    ColorStyle style { ColorStyle::Auto };
    // Null until init() or the first logger() call makes it.
    std::shared_ptr<spdlog::sinks::sink> sink;
    // The transparent comparison lets logger() look up a string_view without building a string
    // first.
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
};

Registry& registry()
{
    // Never destroyed: threads that are not joined (the network thread and
    // its tasks) may still log while the process exits, after the exit
    // handlers would have destroyed a static registry and its loggers.
    static auto* r = new Registry();
    return *r;
}

// The message of a log line with its control characters escaped: whatever
// outside text a call site passes on, one message stays one line.
class EscapedMessage final : public spdlog::custom_flag_formatter {
public:
    void format(spdlog::details::log_msg const& message, std::tm const&, spdlog::memory_buf_t& out) override
    {
        auto text = escape_controls(std::string_view(message.payload.data(), message.payload.size()));
        out.append(text.data(), text.data() + text.size());
    }
    // spdlog copies a pattern formatter by cloning its custom flags, so the flag has to be able to
    // reproduce itself.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<EscapedMessage>(); }
};

std::shared_ptr<spdlog::sinks::sink> make_sink(ColorStyle style)
{
    auto mode = spdlog::color_mode::automatic;
    if (style == ColorStyle::Always)
        mode = spdlog::color_mode::always;
    else if (style == ColorStyle::Never)
        mode = spdlog::color_mode::never;
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be added before the pattern is set, because the pattern is compiled at that
    // moment. %* stands where %v usually does; %v would print the message unescaped. Only the
    // level, between %^ and %$, is coloured.
    formatter->add_flag<EscapedMessage>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%-5l%$ %n: %*");
    sink->set_formatter(std::move(formatter));
    return sink;
}

// An empty result is how parse_filter tells a target name from a level.
std::optional<spdlog::level::level_enum> parse_level(std::string_view text)
{
    static constexpr std::pair<std::string_view, spdlog::level::level_enum> levels[] = {
        { "trace", spdlog::level::trace },
        { "debug", spdlog::level::debug },
        { "info", spdlog::level::info },
        { "warn", spdlog::level::warn },
        { "error", spdlog::level::err },
        { "off", spdlog::level::off },
    };
    for (auto const& [name, level] : levels) {
        if (util::equals_ignoring_ascii_case(text, name))
            return level;
    }
    return std::nullopt;
}

bool covers(std::string_view rule, std::string_view target)
{
    // A prefix counts only at a "::" boundary: the rule "a::b" covers "a::b" and "a::b::c" but not
    // "a::bc", where the rest is just "c".
    if (target.size() < rule.size() || target.substr(0, rule.size()) != rule)
        return false;
    return target.size() == rule.size() || target.substr(rule.size()).starts_with("::");
}

}

spdlog::level::level_enum Filter::level_for(std::string_view target) const
{
    size_t best_length = 0;
    auto level = default_level;
    for (auto const& rule : rules) {
        // Rules may come in any order, since the longest match wins. With >= the later of two
        // equal targets wins, so "a=info,a=debug" gives debug.
        if (rule.target.size() >= best_length && covers(rule.target, target)) {
            best_length = rule.target.size();
            level = rule.level;
        }
    }
    return level;
}

Filter parse_filter(std::string_view text)
{
    Filter filter;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto item = util::trim_blanks(text.substr(0, comma));
        // Without a comma the item was the whole rest, and the text must become empty: npos + 1
        // wraps to 0, which would parse the same item forever.
        text = comma == std::string_view::npos ? std::string_view {} : text.substr(comma + 1);
        if (item.empty())
            continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(item))
                filter.default_level = *level;
            else // A bare target name turns everything of it on, as is usual for such filters.
                filter.rules.push_back({ std::string(item), spdlog::level::trace });
            continue;
        }
        auto target = util::trim_blanks(item.substr(0, eq));
        auto level = parse_level(util::trim_blanks(item.substr(eq + 1)));
        // A pair with an empty target or an unknown level adds no rule, so that target falls back
        // to a shorter match or the default.
        if (!target.empty() && level)
            filter.rules.push_back({ std::string(target), *level });
    }
    return filter;
}

ColorStyle parse_style(std::string_view text)
{
    if (text == "always")
        return ColorStyle::Always;
    if (text == "never")
        return ColorStyle::Never;
    return ColorStyle::Auto;
}

void init(Filter filter, ColorStyle style)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.filter = std::move(filter);
    r.style = style;
    r.sink = make_sink(style);
    // Loggers are changed in place rather than recreated, so references handed out earlier stay
    // valid.
    for (auto& [name, logger] : r.loggers) {
        logger->sinks() = { r.sink };
        logger->set_level(r.filter.level_for(name));
    }
}

void init_from_environment()
{
    char const* filter = std::getenv("MORAVINE_LOG");
    char const* style = std::getenv("MORAVINE_LOG_STYLE");
    // An unset filter means "info". One that is set but empty ends up the same, as info is also
    // the default level of Filter.
    init(parse_filter(filter ? filter : "info"), parse_style(style ? style : "auto"));
}

spdlog::logger& logger(std::string_view target)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Entries are not erased or replaced once stored, so a caller may keep the returned reference.
    if (auto it = r.loggers.find(target); it != r.loggers.end())
        return *it->second;
    // Logging works before init() too, with the default filter and style.
    if (!r.sink)
        r.sink = make_sink(r.style);
    auto logger = std::make_shared<spdlog::logger>(std::string(target), r.sink);
    logger->set_level(r.filter.level_for(target));
    // Warnings and errors are flushed at once, so they are not left in a buffer if the program
    // ends abruptly.
    logger->flush_on(spdlog::level::warn);
    auto& slot = r.loggers[std::string(target)];
    slot = std::move(logger);
    return *slot;
}

}
