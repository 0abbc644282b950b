// The mapping between kind names and kind numbers, which the service and
// the client must agree on.

#include "protocol/server_message.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace protocol;

namespace {

// The place of a name is the number it must have, so the order matters: "Connected" is 0 and
// "Pong", the last of 58, is 57. A name put in the middle shifts the numbers of those after it,
// and a new one also changes the array size and the expected other_index.
constexpr std::array<std::string_view, 58> known_names = {
    "Connected", "Users", "UserJoined", "UserLeft", "RoomJoinSuccess", "RoomJoinError", "RoomLeft", "RoomHistory",
    "UserChat", "UserFile", "ReactionUpdate", "MessageEdited", "MessageDeleted", "PrivateMessageEdited",
    "PrivateMessageDeleted", "PinsUpdated", "RoomActivity", "RoomInvited", "ContactRequest", "ContactAccepted",
    "ContactPresence", "ContactRemoved", "CallIncoming", "CallAccepted", "CallAnsweredElsewhere", "CallRejected",
    "CallBusy", "CallEnded", "CallSignal", "CallLogged", "Kicked", "YouWereMuted", "UserPrivateMessage",
    "UserPrivateFile", "PrivateReactionUpdate", "PrivateHistory", "UnreadPrivateNotifications", "RecentConversations",
    "PrivateMessageSent", "RoomRead", "PrivateRead", "RoomsChanged", "RoomDeleted", "RoomCleared", "RoomMembersChanged",
    "ContactsChanged", "UserProfileChanged", "Typing", "ThemeChanged", "AccountDeleted", "TaskListPosted",
    "TaskListChanged", "TaskListDeleted", "TaskCommentAdded", "TaskCommentDeleted", "TaskNotice", "SendRejected", "Pong",
};

}

TEST(KindNames, EveryNameHasItsNumber)
{
    for (std::size_t i = 0; i < known_names.size(); ++i) {
        EXPECT_EQ(tag_index(known_names[i]), i) << known_names[i];
        EXPECT_EQ(kind_name(i), known_names[i]);
    }
    EXPECT_EQ(other_index, 58u);
}

TEST(KindNames, AnythingElseIsOther)
{
    // The text with "\0" is built with an explicit length of 5. Without it the constructor would
    // stop at the NUL and give plain "Pong", which is a known name.
    std::vector<std::string> others = { "Other", "", "pong", "PONG", "Pong ", " Pong", "Pon", "Pongs", "Userleft",
        "UnreadPrivateNotificationsAndMore", std::string("Pong\0", 5), "Typinh", "Connected\n" };
    // Every known name with one letter changed, at every place.
    for (auto name : known_names) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            std::string changed(name);
            // Flipping bit 0x20 switches the case of an ASCII letter, so "Pong" gives "pong",
            // "POng", "PoNg" and "PonG". The names hold letters alone, so the result differs from
            // the known name in case only.
            changed[i] ^= 0x20;
            others.push_back(changed);
        }
    }
    for (auto const& name : others)
        EXPECT_EQ(tag_index(name), other_index) << name;
    EXPECT_EQ(kind_name(other_index), "Other");
}
