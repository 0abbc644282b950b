#pragma once

// The service's messages about contacts and voice calls. Contacts are named
// by their numeric account id here (the user key is "db-{}" of it); calls by
// the text id the caller chose.

#include "json/json_value.h"
#include "records/message_entry.h"
#include "records/people.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace protocol::server {

// Another user asks the user to become a contact.
struct ContactRequest {
    static constexpr std::string_view tag = "ContactRequest";
    records::ContactPeer from;
    friend bool operator==(ContactRequest const&, ContactRequest const&) = default;
};

// A contact request of the user was accepted by `by`.
struct ContactAccepted {
    static constexpr std::string_view tag = "ContactAccepted";
    records::ContactPeer by;
    friend bool operator==(ContactAccepted const&, ContactAccepted const&) = default;
};

struct ContactPresence {
    static constexpr std::string_view tag = "ContactPresence";
    std::int32_t user_id { 0 };
    bool online { false };
    friend bool operator==(ContactPresence const&, ContactPresence const&) = default;
};

// Another user (account id `by`) ended the contact relation.
struct ContactRemoved {
    static constexpr std::string_view tag = "ContactRemoved";
    std::int32_t by { 0 };
    friend bool operator==(ContactRemoved const&, ContactRemoved const&) = default;
};

struct ContactsChanged {
    static constexpr std::string_view tag = "ContactsChanged";
    friend bool operator==(ContactsChanged const&, ContactsChanged const&) = default;
};

struct CallIncoming {
    static constexpr std::string_view tag = "CallIncoming";
    std::string call_id;
    records::CallPeer from;
    friend bool operator==(CallIncoming const&, CallIncoming const&) = default;
};

// The callee accepted the user's call.
struct CallAccepted {
    static constexpr std::string_view tag = "CallAccepted";
    std::string call_id;
    friend bool operator==(CallAccepted const&, CallAccepted const&) = default;
};

// The incoming call was answered in another session of the user.
struct CallAnsweredElsewhere {
    static constexpr std::string_view tag = "CallAnsweredElsewhere";
    std::string call_id;
    friend bool operator==(CallAnsweredElsewhere const&, CallAnsweredElsewhere const&) = default;
};

struct CallRejected {
    static constexpr std::string_view tag = "CallRejected";
    std::string call_id;
    friend bool operator==(CallRejected const&, CallRejected const&) = default;
};

// The callee is in another call.
struct CallBusy {
    static constexpr std::string_view tag = "CallBusy";
    std::string call_id;
    friend bool operator==(CallBusy const&, CallBusy const&) = default;
};

// A call ended. The reasons with a meaning are "hangup", "timeout",
// "unavailable", "not_allowed" and "disconnected"; any other text only says
// that the call ended. The reader passes every text on unchanged.
struct CallEnded {
    static constexpr std::string_view tag = "CallEnded";
    std::string call_id;
    std::string reason;
    friend bool operator==(CallEnded const&, CallEnded const&) = default;
};

// Call signalling from the other side, for the call engine alone. `data` is
// kept whole whatever its JSON type; a JSON null is a present value.
struct CallSignal {
    static constexpr std::string_view tag = "CallSignal";
    std::string call_id;
    std::string kind;
    json::JsonValue data;
    friend bool operator==(CallSignal const&, CallSignal const&) = default;
};

// The record of a call, as a message of the private conversation.
struct CallLogged {
    static constexpr std::string_view tag = "CallLogged";
    records::PmEntry entry;
    friend bool operator==(CallLogged const&, CallLogged const&) = default;
};

}
