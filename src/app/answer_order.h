#pragma once

// The room list and the unread summary are asked for again and again (on
// every reconnect, after every change of the rooms) and their answers come
// back in any order. Each such request is numbered as it is sent, and each
// room's flags and each peer's unread count remember the number that was
// current when they last changed. An answer then never undoes what changed
// after it was asked for, and one older than the answer already applied is
// dropped. Answers numbered 0 were asked for by nobody who counts (tests,
// older callers) and are applied as they come.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace app {

struct AnswerOrder {
    // The number of the last request sent.
    std::uint64_t sent { 0 };
    std::uint64_t rooms_applied { 0 };
    std::uint64_t unread_applied { 0 };
    std::unordered_map<std::int32_t, std::uint64_t> rooms_changed;
    std::unordered_map<std::string, std::uint64_t> peers_changed;

    std::uint64_t next_request() { return ++sent; }

    // A change seen now, by a live message or the user.
    void room_changed(std::int32_t id) { rooms_changed[id] = sent; }
    void peer_changed(std::string const& key) { peers_changed[key] = sent; }
    // A change an answer brought: it is as old as that answer's request.
    void room_answered(std::int32_t id, std::uint64_t asked)
    {
        auto& at = rooms_changed[id];
        at = std::max(at, asked);
    }

    bool room_changed_since(std::int32_t id, std::uint64_t asked) const { return changed_since(rooms_changed, id, asked); }
    bool peer_changed_since(std::string const& key, std::uint64_t asked) const
    {
        return changed_since(peers_changed, key, asked);
    }

    // Whether an answer to request `asked` is still to be applied, given
    // the newest one of its kind applied before; records it when it is.
    static bool take(std::uint64_t& applied, std::uint64_t asked)
    {
        if (asked == 0)
            return true;
        if (asked < applied)
            return false;
        applied = asked;
        return true;
    }

    friend bool operator==(AnswerOrder const&, AnswerOrder const&) = default;

private:
    template<typename Map, typename Key>
    static bool changed_since(Map const& changes, Key const& key, std::uint64_t asked)
    {
        if (asked == 0)
            return false;
        auto found = changes.find(key);
        return found != changes.end() && found->second >= asked;
    }
};

}
