#pragma once

// The App's end of the network client: the commands it sends and the events
// it takes each frame. The App talks to the network thread only through
// this interface, so the whole App runs in tests against a recording fake,
// and the real link forwards to the handle that net::start returns.

#include "app/rest_stand_ins.h"
#include "net/net.h"
#include "net/rest_request.h"
#include "records/attachment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace app::rest {

// Requests the App makes that the network client does not run yet. Each
// carries the fields of the request it stands for; the real link drops them
// with a debug line until the network client takes them over.
struct LoadRoomMembers {
    std::int32_t room_id { 0 };
};
struct LoadPins {
    std::int32_t room_id { 0 };
};
struct LoadContacts { };
struct LoadTaskLists {
    std::int32_t room_id { 0 };
};
struct SearchPeople {
    std::string query;
};
struct SearchInvitees {
    std::string query;
};
struct LoadUser {
    std::int32_t user_id { 0 };
};
struct SearchRooms {
    std::string query;
};
struct FetchPicture {
    std::string url;
};
struct FetchFileImage {
    records::FileRef file;
    bool original { false };
};
struct SaveFile {
    records::FileRef file;
    std::filesystem::path path;
};
struct UploadProfilePhoto {
    std::filesystem::path path;
};

}

namespace app {

// Every REST request the App can ask for: the network client's own kinds
// and the stand-ins above.
using RestRequest = std::variant<
    net::rest::LoadRooms,
    net::rest::CheckUsername,
    rest::LoadRoomMembers,
    rest::LoadPins,
    rest::LoadContacts,
    rest::LoadTaskLists,
    rest::SearchPeople,
    rest::SearchInvitees,
    rest::LoadUser,
    rest::SearchRooms,
    rest::FetchPicture,
    rest::FetchFileImage,
    rest::SaveFile,
    rest::UploadProfilePhoto,
    // Requests of the actions and the event handling (rest_stand_ins.h).
    rest::LoadUnread,
    rest::LoadIceServers,
    rest::AcceptTerms,
    rest::SetUsername,
    rest::SaveTheme,
    rest::LoadLinkPreview,
    rest::LoadOlderRoomHistory,
    rest::LoadOlderPrivateHistory,
    rest::SendAttachments,
    rest::DeleteAccount,
    rest::AdminLoadList,
    rest::AdminDeleteRoom,
    rest::AdminDeleteUser,
    rest::AdminSetRole,
    rest::AdminKick>;

struct Rest {
    RestRequest request;
};

using NetCommand = std::variant<
    net::command::SignIn,
    net::command::SignUp,
    net::command::CheckUsername,
    net::command::PasswordReset,
    net::command::SignInWithToken,
    net::command::Connect,
    net::command::Ws,
    Rest,
    net::command::SignOut>;

class NetLink {
public:
    virtual ~NetLink() = default;

    // Hands a command to the network thread; never blocks.
    virtual void send(NetCommand) = 0;

    // Every event queued at this moment, in posting order, without waiting.
    virtual std::vector<net::NetEvent> take_events() = 0;

    // A sender of live-session messages that other threads may call (the
    // call engine's signals), or none when the link has no such sender.
    // It drops the message when the network thread is gone.
    virtual std::function<void(protocol::ClientMessage)> message_sender() { return {}; }
};

// Forwards to the network client's handle.
class NetHandleLink final : public NetLink {
public:
    explicit NetHandleLink(net::NetHandle handle)
        : m_handle(std::move(handle))
    {
    }

    void send(NetCommand) override;
    std::vector<net::NetEvent> take_events() override;
    std::function<void(protocol::ClientMessage)> message_sender() override;

private:
    net::NetHandle m_handle;
};

// Starts the real network client with the App's GUI context; the other
// options (timings, call hooks, a test CA) come from the given ones.
std::function<std::unique_ptr<NetLink>(std::shared_ptr<net::Gui>)> network_client_starter(net::NetOptions options);

// Sends a live-session message.
inline NetCommand ws(protocol::ClientMessage message)
{
    return net::command::Ws { std::move(message) };
}

}
