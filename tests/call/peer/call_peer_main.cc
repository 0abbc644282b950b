// One side of a real call, for the two-process call test: signs in to the
// stand-in service, places or accepts one call, runs the real engine over
// webrtcbin and SDL's disk audio driver, and reports on stdout:
//   "status <connected|lost|ended: reason>" for each call status,
//   the engine's diagnostics (its log lines "call <id>: <event> <data>"),
//   "tone <hz> <energy share>" for 440 Hz and 1000 Hz in what it played,
//   "cpu <pct> over <s> s" and "cpu_thread <name> <pct>": its CPU time as a
//   share of one core, from 2 s after the call connected to its end (or for
//   --cpu-seconds S), in all and by thread name.
// Its microphone is a sine of --tone Hz read from a file it writes first.
//
//   call_peer --base-url URL --login NAME --password PW (--call KEY | --answer)
//             --call-id ID --ice JSON --tone HZ --dir DIR --seconds N [--tamper-fingerprint]
//             [--paced] [--cpu-seconds S] [--stop-file PATH]
// With --stop-file the call ends as soon as PATH exists, and at the latest
// after --seconds: a test ends it when what it waits for has happened.
// With --paced the disk driver's files are pipes that this program feeds and
// drains at the wall clock's rate: the driver's own pacing sleeps a fixed
// time per block and so runs some per cent slow, which a peer that measures
// its playout (a browser) sees as missing audio.

#include "call/audio/backend.h"
#include "call/audio/streams.h"
#include "call/engine/engine.h"
#include "call/registry.h"
#include "call/start.h"
#include "json/json_value.h"
#include "log/log.h"
#include "net/net.h"
#include "records/ice_server.h"
#include "util/thread_cpu.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> arguments(int argc, char** argv)
{
    std::map<std::string, std::string> out;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (key.starts_with("--")) {
            key = key.substr(2);
            if (i + 1 < argc && !std::string(argv[i + 1]).starts_with("--"))
                out[key] = argv[++i];
            else
                out[key] = "1";
        }
    }
    return out;
}

struct Format {
    std::uint16_t channels { 1 };
    bool f32 { false };
};

Format stream_format(audio::Direction direction)
{
    auto device = audio::default_backend().default_device(direction);
    if (!device)
        return {};
    auto chosen = audio::choose_config(*device);
    if (!chosen)
        return {};
    return { chosen->config.channels, chosen->format != audio::SampleFormat::I16 };
}

void write_tone(std::string const& path, double hz, double seconds, Format format)
{
    std::ofstream out(path, std::ios::binary);
    auto frames = static_cast<std::size_t>(seconds * 48000);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = 0.4 * std::sin(2 * M_PI * hz * static_cast<double>(i) / 48000.0);
        for (std::uint16_t c = 0; c < format.channels; ++c) {
            if (format.f32) {
                float f = static_cast<float>(v);
                out.write(reinterpret_cast<char const*>(&f), sizeof f);
            } else {
                auto s = static_cast<std::int16_t>(v * 32767);
                out.write(reinterpret_cast<char const*>(&s), sizeof s);
            }
        }
    }
}

std::vector<double> read_played(std::string const& path, Format format)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<double> out;
    for (;;) {
        double first = 0;
        for (std::uint16_t c = 0; c < format.channels; ++c) {
            double v = 0;
            if (format.f32) {
                float f = 0;
                if (!in.read(reinterpret_cast<char*>(&f), sizeof f))
                    return out;
                v = f;
            } else {
                std::int16_t s = 0;
                if (!in.read(reinterpret_cast<char*>(&s), sizeof s))
                    return out;
                v = s / 32768.0;
            }
            if (c == 0)
                first = v;
        }
        out.push_back(first);
    }
}

// The share of the signal's energy at one frequency (Goertzel over 100 ms
// blocks, summed), against the energy of the whole signal.
double energy_share(std::vector<double> const& samples, double hz)
{
    constexpr std::size_t block = 4800;
    double at = 0;
    double total = 0;
    for (std::size_t start = 0; start + block <= samples.size(); start += block) {
        double coeff = 2 * std::cos(2 * M_PI * hz / 48000.0);
        double s1 = 0, s2 = 0;
        for (std::size_t i = start; i < start + block; ++i) {
            double s0 = samples[i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
            total += samples[i] * samples[i];
        }
        at += (s1 * s1 + s2 * s2 - coeff * s1 * s2) * 2 / block;
    }
    return total > 0 ? at / total : 0;
}

// Writes `source` into the pipe in 10 ms blocks at the wall clock's rate,
// opening it again whenever the reader (the capture device) reopens it.
void feed_pipe(std::string path, std::string source, std::size_t block, std::atomic<bool> const& stop)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (!stop) {
        int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        auto next = std::chrono::steady_clock::now();
        while (!stop && at + block <= data.size()) {
            if (write(fd, data.data() + at, block) != static_cast<ssize_t>(block))
                break;
            at += block;
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
        close(fd);
        if (at + block > data.size())
            return;
    }
}

// Reads the pipe (the playback device's output) in 10 ms blocks at the wall
// clock's rate into `target`.
void drain_pipe(std::string path, std::string target, std::size_t block, std::atomic<bool> const& stop)
{
    std::ofstream out(target, std::ios::binary);
    std::vector<char> buffer(block);
    while (!stop) {
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return;
        // The smallest pipe buffer, so that the writer waits for us.
        fcntl(fd, F_SETPIPE_SZ, 4096);
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            std::size_t got = 0;
            while (got < block) {
                auto n = read(fd, buffer.data() + got, block - got);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            out.write(buffer.data(), static_cast<std::streamsize>(got));
            out.flush();
            if (got < block || stop)
                break;
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
        close(fd);
    }
}

// The process's CPU time over a window of the call, by thread.
struct CpuWindow {
    std::chrono::steady_clock::time_point since;
    double process { 0 };
    std::map<std::string, double> threads;

    static CpuWindow now()
    {
        return { std::chrono::steady_clock::now(), util::process_cpu_seconds(), util::cpu_seconds_by_thread() };
    }

    void report(CpuWindow const& end) const
    {
        double wall = std::chrono::duration<double>(end.since - since).count();
        if (wall <= 0)
            return;
        std::printf("cpu %.2f over %.1f s\n", (end.process - process) / wall * 100, wall);
        for (auto const& [name, seconds] : end.threads) {
            auto start = threads.find(name);
            double used = seconds - (start == threads.end() ? 0 : start->second);
            if (used > 0)
                std::printf("cpu_thread %s %.2f\n", name.c_str(), used / wall * 100);
        }
        std::fflush(stdout);
    }
};

class NoGui final : public net::Gui {
public:
    void request_repaint() override { }
};

}

int main(int argc, char** argv)
{
    auto args = arguments(argc, argv);
    auto dir = args["dir"];
    std::string in_path = dir + "/mic.raw";
    std::string out_path = dir + "/speaker.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", in_path.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", out_path.c_str(), 1);
    setenv("MORAVINE_LOG", "info", 0);
    logging::init_from_environment();
    std::cout.setf(std::ios::unitbuf);

    auto capture = stream_format(audio::Direction::Capture);
    auto playback = stream_format(audio::Direction::Playback);
    double seconds = std::stod(args["seconds"]);
    auto call_length = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    bool paced = args.contains("paced");
    std::optional<std::string> stop_file;
    if (args.contains("stop-file"))
        stop_file = args["stop-file"];
    std::string tone_path = paced ? dir + "/tone.raw" : in_path;
    std::string played_path = paced ? dir + "/played.raw" : out_path;
    write_tone(tone_path, std::stod(args["tone"]), seconds + 30, capture);
    std::atomic<bool> stop_pipes { false };
    std::vector<std::thread> pipes;
    if (paced) {
        std::signal(SIGPIPE, SIG_IGN);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        if (mkfifo(in_path.c_str(), 0600) != 0 || mkfifo(out_path.c_str(), 0600) != 0) {
            std::cout << "no pipes in " << dir << "\n";
            return 2;
        }
        auto frame_bytes = [](Format f) { return std::size_t(480) * f.channels * (f.f32 ? 4 : 2); };
        pipes.emplace_back(feed_pipe, in_path, tone_path, frame_bytes(capture), std::cref(stop_pipes));
        pipes.emplace_back(drain_pipe, out_path, played_path, frame_bytes(playback), std::cref(stop_pipes));
    }

    auto ice = json::parse_json_value(args["ice"]);
    std::vector<records::IceServer> servers;
    if (ice && ice->kind() == json::JsonValue::Kind::Array) {
        for (auto const& entry : ice->as_array()) {
            records::IceServer server;
            if (auto const* urls = entry.find("urls"))
                for (auto const& url : urls->as_array())
                    server.urls.push_back(url.as_string());
            servers.push_back(server);
        }
    }

    net::NetOptions options;
    options.gui = std::make_shared<NoGui>();
    options.call_hooks = call::default_hooks();
    auto handle = net::start(std::move(options));
    handle.send(net::command::SignIn { args["base-url"], args["login"], args["password"] });

    std::string call_id = args["call-id"];
    bool caller = args.contains("call");
    bool tamper = args.contains("tamper-fingerprint");
    std::unique_ptr<call::CallHandle> call_handle;
    auto commands = handle.commands();
    auto start_call = [&] {
        call::CallRequest request;
        request.role = caller ? call::CallRole::Caller : call::CallRole::Callee;
        request.ice_servers = servers;
        request.call_id = call_id;
        request.signal = [commands, call_id, tamper](std::string kind, json::JsonValue data) {
            if (tamper && kind != "ice") {
                // The peer must refuse a description whose fingerprint is not
                // that of our certificate.
                if (auto const* sdp = data.find("sdp"); sdp && sdp->kind() == json::JsonValue::Kind::String) {
                    std::string text = sdp->as_string();
                    auto at = text.find("a=fingerprint:sha-256 ");
                    if (at != std::string::npos)
                        text[at + 22] = text[at + 22] == 'A' ? 'B' : 'A';
                    data.set("sdp", text);
                }
            }
            commands.send(net::command::Ws { protocol::client::CallSignal { call_id, std::move(kind), std::move(data) } });
        };
        call::StartOptions start;
        start.engine = engine::default_entry();
        call_handle = call::start(std::move(request), start);
    };

    auto deadline = std::chrono::steady_clock::now() + call_length + 20s;
    std::optional<std::chrono::steady_clock::time_point> call_end;
    std::optional<std::chrono::steady_clock::time_point> connected_at;
    std::optional<CpuWindow> cpu_start;
    bool cpu_reported = false;
    std::optional<std::chrono::milliseconds> cpu_length;
    if (args.contains("cpu-seconds"))
        cpu_length = std::chrono::milliseconds(static_cast<long>(std::stod(args["cpu-seconds"]) * 1000));
    int exit_code = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline && !ended) {
        for (auto& event : handle.take_events()) {
            if (std::holds_alternative<net::event::SignedIn>(event))
                handle.send(net::command::Connect { args["login"] });
            if (std::holds_alternative<net::event::Connected>(event) && caller && !call_handle)
                handle.send(net::command::Ws { protocol::client::CallInvite { args["call"], call_id } });
            auto* posted = std::get_if<net::event::ServerMessage>(&event);
            if (!posted || !posted->message)
                continue;
            auto const& message = *posted->message;
            if (auto* over = std::get_if<protocol::server::CallEnded>(&message); over && call_handle)
                std::cout << "service ended the call: " << over->reason << "\n";
            if (auto* incoming = std::get_if<protocol::server::CallIncoming>(&message); incoming && !caller) {
                handle.send(net::command::Ws { protocol::client::CallAccept { incoming->call_id } });
                call_id = incoming->call_id;
                start_call();
            }
            if (std::holds_alternative<protocol::server::CallAccepted>(message) && caller && !call_handle)
                start_call();
        }
        if (call_handle) {
            if (!call_end)
                call_end = std::chrono::steady_clock::now() + call_length;
            for (auto& status : call_handle->drain_status()) {
                if (std::holds_alternative<call::status::Connected>(status)) {
                    std::cout << "status connected\n";
                    if (!connected_at)
                        connected_at = std::chrono::steady_clock::now();
                }
                else if (std::holds_alternative<call::status::Lost>(status))
                    std::cout << "status lost\n";
                else {
                    std::cout << "status ended: " << std::get<call::status::Ended>(status).reason << "\n";
                    ended = true;
                }
            }
            if (connected_at && !cpu_start && std::chrono::steady_clock::now() >= *connected_at + 2s)
                cpu_start = CpuWindow::now();
            if (cpu_start && cpu_length && !cpu_reported
                && std::chrono::steady_clock::now() >= cpu_start->since + *cpu_length) {
                cpu_start->report(CpuWindow::now());
                cpu_reported = true;
            }
            if (std::chrono::steady_clock::now() >= *call_end)
                break;
            if (stop_file && std::filesystem::exists(*stop_file))
                break;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (!call_handle) {
        std::cout << "no call\n";
        exit_code = 2;
    }
    if (cpu_start && !ended && !cpu_reported)
        cpu_start->report(CpuWindow::now());
    // As the App does: the service hears the hang-up, and letting the handle
    // go stops the engine; it gets a moment for its orderly end.
    if (call_handle)
        handle.send(net::command::Ws { protocol::client::CallHangup { call_id } });
    call_handle.reset();
    std::this_thread::sleep_for(1500ms);
    stop_pipes = true;
    auto played = read_played(played_path, playback);
    std::cout << "tone 440 " << energy_share(played, 440) << "\n";
    std::cout << "tone 1000 " << energy_share(played, 1000) << "\n";
    std::cout << "played_seconds " << static_cast<double>(played.size()) / 48000.0 << "\n";
    std::cout.flush();
    // The pipe threads may wait in open() for a device that is gone.
    for (auto& pipe : pipes)
        pipe.detach();
    std::_Exit(exit_code);
}
