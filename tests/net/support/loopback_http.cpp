/*
 * Serves HTTP on a loopback port for tests. An acceptor thread gives each accepted client its own
 * worker, which reads one request, records it, asks the handler for a reply and sends the raw
 * bytes. Blocking steps are cut into short waits so that the stop flag is noticed quickly. Client
 * sockets stay open until the destructor, which stops the threads before closing them.
 */
#include "support/loopback_http.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace nettest {

Reply reply(int status, std::string body, std::string content_type)
{
    Reply r;
    // The length is the body's size in bytes, so a body of "hi" gives 2. The close header matches
    // the server, which answers one request per connection.
    r.raw = fmt::format("HTTP/1.1 {} X\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}", status,
        content_type, body.size(), body);
    return r;
}

LoopbackHttp::LoopbackHttp(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, which makes the system pick a free one; getsockname below reads back
    // which it was.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 64);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] {
        while (!m_stopping) {
            pollfd p { m_listener, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_clients.push_back(client);
            m_workers.emplace_back([this, client] { serve(client); });
        }
    });
}

LoopbackHttp::~LoopbackHttp()
{
    m_stopping = true;
    // Joined first: once the acceptor is gone, no client or worker can be added, so the lists
    // below are final.
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (int client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    // Joined without the lock, since a worker may still need it to record its request. Descriptors
    // are closed after this, so no worker can touch a number the system has reused.
    for (auto& worker : m_workers)
        worker.join();
    for (int client : m_clients)
        ::close(client);
    ::close(m_listener);
}

std::string LoopbackHttp::origin() const
{
    return fmt::format("http://127.0.0.1:{}", m_port);
}

std::vector<SeenRequest> LoopbackHttp::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttp::serve(int client)
{
    std::string data;
    char buffer[65536];
    SeenRequest request;
    std::size_t header_end = std::string::npos;
    std::size_t body_length = 0;
    while (!m_stopping) {
        pollfd p { client, POLLIN, 0 };
        if (::poll(&p, 1, 20) <= 0)
            continue;
        auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<std::size_t>(n));
        if (header_end == std::string::npos) {
            // Searches all the data so far, because the blank line may be split between two
            // receives.
            header_end = data.find("\r\n\r\n");
            if (header_end == std::string::npos)
                continue;
            auto head = data.substr(0, header_end);
            auto line_end = head.find("\r\n");
            auto first = head.substr(0, line_end);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the
            // two-character target "/a".
            auto sp1 = first.find(' ');
            auto sp2 = first.find(' ', sp1 + 1);
            request.method = first.substr(0, sp1);
            request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
            std::size_t at = line_end + 2;
            // Without a line break there is just a request line and no headers, and the second
            // condition skips the loop.
            while (at < head.size() && line_end != std::string::npos) {
                auto next = head.find("\r\n", at);
                auto line = head.substr(at, next == std::string::npos ? std::string::npos : next - at);
                auto colon = line.find(':');
                if (colon != std::string::npos) {
                    auto name = line.substr(0, colon);
                    // Names are stored in lower case, which the content-length lookup below relies
                    // on. A repeated header keeps its last value.
                    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
                    auto value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ')
                        value.erase(0, 1);
                    request.headers[name] = value;
                }
                if (next == std::string::npos)
                    break;
                at = next + 2;
            }
            if (auto it = request.headers.find("content-length"); it != request.headers.end())
                body_length = std::stoul(it->second);
        }
        // The 4 is the blank-line marker: with headers ending at 30 and a body of 5, reading stops
        // at 39 bytes.
        if (data.size() - header_end - 4 >= body_length)
            break;
    }
    if (m_stopping)
        return;
    request.body = data.substr(header_end + 4, body_length);
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the handler runs, so a request that is left hanging still shows up in
        // requests().
        m_requests.push_back(request);
    }
    auto answer = m_handler(request);
    if (answer.hang) {
        // Keeps the connection open and silent until the server is destroyed.
        while (!m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    auto until = std::chrono::steady_clock::now() + answer.delay;
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::send(client, answer.raw.data(), answer.raw.size(), MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
}

}
