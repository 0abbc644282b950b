// Soak benchmark of the live session: one session receives a flood of
// UserChat frames and posts each as an event. Two transports side by side:
// an in-memory one (the session's own cost: frame parsing, routing, posting)
// and a real WebSocket over loopback TCP (adding Beast and the kernel). Each
// iteration is one whole session, from its start until it has let go of its
// connection, and several iterations run. The CPU column is only the thread
// that takes the events; the session's own threads are the counter
// session_cpu/frame. Each run also reports frames per second and the
// process's peak resident memory, and fails when a single frame is lost.
// The session's CPU per frame is printed at the end against the reading of
// one such frame alone, which is the least a session can spend on it.

#include "net/runtime.h"
#include "net/session.h"
#include "protocol/server_message.h"

#include "ratio_report.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string user_chat(std::size_t i)
{
    return fmt::format(R"({{"type":"UserChat","id":"db-2","message_id":"m-{}","message":"Hello there, this is message number {} of the flood.","reply_to":null}})", i, i);
}

double peak_resident_mib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Hands out `count` frames, then nothing more.
class FloodConnection final : public net::WsConnection {
public:
    explicit FloodConnection(std::size_t count)
        : m_count(count)
    {
    }
    void read(ReadCallback callback) override
    {
        if (m_next >= m_count) {
            m_parked = std::move(callback);
            return;
        }
        callback(net::WsFrame { net::FrameKind::Text, user_chat(m_next++) });
    }
    void write_text(std::string, WriteCallback callback) override { callback({}); }
    void close() override { }

private:
    std::size_t m_count;
    std::size_t m_next { 0 };
    ReadCallback m_parked;
};

class FloodConnector final : public net::WsConnector {
public:
    explicit FloodConnector(std::size_t count)
        : m_count(count)
    {
    }
    void connect(std::string, std::chrono::milliseconds, net::ConnectCallback callback) override
    {
        callback(std::unique_ptr<net::WsConnection>(new FloodConnection(m_count)));
    }

private:
    std::size_t m_count;
};

// Tells when the session lets go of its connection: wraps the connections
// of another connector and is told when the wrapper is dropped.
class EndingConnector final : public net::WsConnector {
public:
    explicit EndingConnector(std::shared_ptr<net::WsConnector> inner)
        : m_inner(std::move(inner))
    {
    }
    // Arms the next connection; the future is ready once it is dropped.
    std::future<void> next_end()
    {
        m_ended = std::make_shared<std::promise<void>>();
        return m_ended->get_future();
    }
    void connect(std::string url, std::chrono::milliseconds timeout, net::ConnectCallback callback) override
    {
        m_inner->connect(std::move(url), timeout, [ended = m_ended, callback = std::move(callback)](auto result) mutable {
            if (!result) {
                callback(std::move(result));
                return;
            }
            callback(std::unique_ptr<net::WsConnection>(new Ending(std::move(*result), std::move(ended))));
        });
    }

private:
    class Ending final : public net::WsConnection {
    public:
        Ending(std::unique_ptr<net::WsConnection> inner, std::shared_ptr<std::promise<void>> ended)
            : m_inner(std::move(inner))
            , m_ended(std::move(ended))
        {
        }
        ~Ending() override
        {
            m_inner.reset();
            m_ended->set_value();
        }
        void read(ReadCallback callback) override { m_inner->read(std::move(callback)); }
        void write_text(std::string text, WriteCallback callback) override { m_inner->write_text(std::move(text), std::move(callback)); }
        void close() override { m_inner->close(); }

    private:
        std::unique_ptr<net::WsConnection> m_inner;
        std::shared_ptr<std::promise<void>> m_ended;
    };

    std::shared_ptr<net::WsConnector> m_inner;
    std::shared_ptr<std::promise<void>> m_ended;
};

// A minimal WebSocket server: accepts one connection, answers the upgrade,
// then sends `count` text frames and drains whatever the client sends.
class FloodServer {
public:
    explicit FloodServer(std::size_t count)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, count] { serve(count); });
    }
    ~FloodServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        if (m_drain.joinable())
            m_drain.join();
        ::close(m_listener);
        if (m_client >= 0)
            ::close(m_client);
    }
    std::string origin() const { return fmt::format("http://127.0.0.1:{}", m_port); }

private:
    static std::string accept_key(std::string const& key)
    {
        auto text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<unsigned char const*>(text.data()), text.size(), digest);
        unsigned char out[64];
        int n = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
        return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
    }

    void serve(std::size_t count)
    {
        m_client = ::accept(m_listener, nullptr, nullptr);
        if (m_client < 0)
            return;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            auto n = ::recv(m_client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        auto at = request.find("Sec-WebSocket-Key:");
        if (at == std::string::npos)
            at = request.find("sec-websocket-key:");
        auto start = request.find_first_not_of(' ', at + 18);
        auto key = request.substr(start, request.find("\r\n", start) - start);
        auto answer = fmt::format("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n\r\n", accept_key(key));
        ::send(m_client, answer.data(), answer.size(), MSG_NOSIGNAL);
        m_drain = std::thread([client = m_client] {
            char sink[65536];
            while (::recv(client, sink, sizeof sink, 0) > 0) {
            }
        });
        std::string batch;
        for (std::size_t i = 0; i < count; ++i) {
            auto text = user_chat(i);
            batch.push_back(static_cast<char>(0x81));
            if (text.size() < 126) {
                batch.push_back(static_cast<char>(text.size()));
            } else {
                batch.push_back(126);
                batch.push_back(static_cast<char>(text.size() >> 8));
                batch.push_back(static_cast<char>(text.size() & 0xFF));
            }
            batch += text;
            if (batch.size() > 64 * 1024 || i + 1 == count) {
                if (::send(m_client, batch.data(), batch.size(), MSG_NOSIGNAL) < 0)
                    return;
                batch.clear();
            }
        }
    }

    int m_listener { -1 };
    int m_client { -1 };
    int m_port { 0 };
    std::thread m_thread;
    std::thread m_drain;
};

// Runs one session until `count` messages were posted and then signs it out;
// returns how many arrived before the deadline, once the session has let go
// of its connection.
std::size_t run_flood(net::Runtime& runtime, std::shared_ptr<EndingConnector> connector, std::string origin, std::size_t count)
{
    auto ended = connector->next_end();
    auto [events_tx, events_rx] = net::make_channel<net::PostedEvent>();
    auto [out_tx, out_rx] = net::make_channel<protocol::ClientMessage>();
    net::Timings timings;
    timings.heartbeat = 1s;
    timings.silence_limit = 60s;
    net::spawn_session(runtime.executor(),
        { net::EventSink(events_tx, nullptr), "bench-token", std::move(origin), "Bench", std::move(out_rx), std::move(connector),
            net::no_call_hooks(), std::make_shared<net::ReconnectSignal>(), net::boot_clock(), timings });
    std::size_t messages = 0;
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (messages < count && std::chrono::steady_clock::now() < deadline) {
        auto posted = events_rx.receive_for(100ms);
        if (posted && std::holds_alternative<net::event::ServerMessage>(posted->event))
            ++messages;
        for (auto& more : events_rx.drain())
            messages += std::holds_alternative<net::event::ServerMessage>(more.event);
    }
    out_tx.close();
    if (ended.wait_for(10s) != std::future_status::ready)
        return 0;
    return messages;
}

std::chrono::nanoseconds cpu_time(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The CPU time of every other thread of the process: the session's, plus,
// for the WebSocket, the flood server's, which stays small beside it (it
// writes prepared frames in large batches).
class OtherThreadsCpu {
public:
    void start() { m_start = others(); }
    void stop() { m_total += others() - m_start; }
    std::chrono::nanoseconds total() const { return m_total; }

private:
    static std::chrono::nanoseconds others() { return cpu_time(CLOCK_PROCESS_CPUTIME_ID) - cpu_time(CLOCK_THREAD_CPUTIME_ID); }
    std::chrono::nanoseconds m_start {};
    std::chrono::nanoseconds m_total {};
};

void report(benchmark::State& state, std::size_t frames, std::size_t received, OtherThreadsCpu const& cpu)
{
    if (received != frames)
        state.SkipWithError(fmt::format("lost {} of {} frames", frames - received, frames).c_str());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    double per_frame = std::chrono::duration<double>(cpu.total()).count() / static_cast<double>(std::max<std::size_t>(received, 1));
    state.counters["session_cpu/frame"] = per_frame;
    state.counters["session_us/frame"] = per_frame * 1e6;
    state.counters["peak_MiB"] = peak_resident_mib();
}

void BM_SessionFlood_InMemory(benchmark::State& state)
{
    auto frames = static_cast<std::size_t>(state.range(0));
    auto runtime = std::move(*net::Runtime::create());
    std::size_t received = 0;
    OtherThreadsCpu cpu;
    for (auto _ : state) {
        cpu.start();
        received += run_flood(*runtime, std::make_shared<EndingConnector>(std::make_shared<FloodConnector>(frames)), "http://127.0.0.1:9", frames);
        cpu.stop();
    }
    report(state, frames * static_cast<std::size_t>(state.iterations()), received, cpu);
}

void BM_SessionFlood_WebSocket(benchmark::State& state)
{
    auto frames = static_cast<std::size_t>(state.range(0));
    auto runtime = std::move(*net::Runtime::create());
    auto connector = std::make_shared<EndingConnector>(net::make_beast_connector(*runtime, {}));
    std::size_t received = 0;
    OtherThreadsCpu cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<FloodServer>(frames);
        state.ResumeTiming();
        cpu.start();
        received += run_flood(*runtime, connector, server->origin(), frames);
        cpu.stop();
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    report(state, frames * static_cast<std::size_t>(state.iterations()), received, cpu);
}

// The reading of one flood frame, the floor of the session's cost per frame.
void BM_FrameParse(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 64; ++i)
        texts.push_back(user_chat(i));
    std::size_t next = 0;
    for (auto _ : state) {
        auto message = protocol::deserialize(texts[next++ % texts.size()]);
        benchmark::DoNotOptimize(message);
    }
}

BENCHMARK(BM_FrameParse);
// Several whole sessions a run, each with a flood of 20,000 frames.
BENCHMARK(BM_SessionFlood_InMemory)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionFlood_WebSocket)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    std::string const memory = "BM_SessionFlood_InMemory/20000/iterations:5/real_time";
    std::string const socket = "BM_SessionFlood_WebSocket/20000/iterations:5/real_time";
    return bench::run_with_ratios(argc, argv,
        {
            { socket, "BM_FrameParse", "session CPU per frame over a WebSocket vs its parse", "session_cpu/frame" },
            { memory, "BM_FrameParse", "session CPU per frame in memory vs its parse", "session_cpu/frame" },
            { socket, {}, "session CPU per frame over a WebSocket, us", "session_us/frame" },
            { memory, {}, "session CPU per frame in memory, us", "session_us/frame" },
        });
}
