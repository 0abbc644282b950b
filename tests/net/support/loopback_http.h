#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP layer: it
// reads one request per connection, hands it to the test's handler and writes
// back whatever raw bytes the handler returns, so that broken replies (cut
// bodies, stalls, resets) are as easy to make as good ones.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct SeenRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // Names in lower case.
    std::string body;
};

struct Reply {
    std::string raw;                      // Written as is.
    std::chrono::milliseconds delay { 0 }; // Before anything is written.
    bool hang { false };                  // Never answer; close when the server stops.
};

Reply reply(int status, std::string body, std::string content_type = "application/json");

class LoopbackHttp {
public:
    using Handler = std::function<Reply(SeenRequest const&)>;

    explicit LoopbackHttp(Handler);
    ~LoopbackHttp();

    std::string origin() const; // "http://127.0.0.1:port"
    int port() const { return m_port; }
    std::vector<SeenRequest> requests() const;

private:
    void serve(int client);

    Handler m_handler;
    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::vector<int> m_clients;
};

}
