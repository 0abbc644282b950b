#pragma once

// Everything the App holds for the signed-in account: the session, the
// account's forms, rooms, conversations, people, admin tables, tasks, the
// pictures of its shared files, its dialogs and panel toggles. Signing out
// or deleting the account replaces the whole value with a fresh one, so a
// field added here can never leak into the next account.
//
// What outlives the account (settings, theme, window, status line, the
// queues and the picture caches shared by every account) stays on the App.

#include "app/answer_order.h"
#include "app/call_state.h"
#include "app/chat_target.h"
#include "app/file_dialog_use.h"
#include "app/gui.h"
#include "app/task_panel.h"
#include "app/timeline.h"
#include "app/view_state.h"
#include "json/json_value.h"
#include "records/records.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace app {

enum class ConnectionState : std::uint8_t {
    Offline = 0,
    Connecting = 1,
    Connected = 2,
    Disconnected = 3,
};

// The room search as the user types.
struct RoomSearch {
    // The query that `results` answer.
    std::string results_query;
    std::vector<records::RoomInfo> results;
    // The trimmed search text as last seen.
    std::string pending_query;
    // Input time when pending_query last changed; -1 once it was sent.
    double changed_at { -1.0 };

    friend bool operator==(RoomSearch const&, RoomSearch const&) = default;
};

// What the App shows of the room joined last; joining another room starts
// it afresh.
struct JoinedRoomContent {
    Timeline room_messages;
    std::vector<records::UserData> room_users;
    Timeline pinned_messages;
    std::unordered_set<std::string> pinned_ids;
    std::vector<records::RoomFile> room_files;
    std::string history_search_text;
    // The trimmed history query last sent for this room: a search belongs
    // to its room, so the same words in the next room are asked again.
    std::string history_search_sent;
    Timeline history_search_results;
    std::string history_search_shown;
    bool room_has_more { false };
    bool room_history_loading { false };
    std::vector<Typer> room_typing;

    friend bool operator==(JoinedRoomContent const&, JoinedRoomContent const&) = default;
};

struct AccountState : JoinedRoomContent {
    // === Session and account ============================================

    std::optional<std::string> token;
    std::optional<records::UserInfo> me;
    std::string my_key;
    ConnectionState connection_state { ConnectionState::Offline };
    std::uint32_t reconnect_count { 0 };
    std::optional<std::string> disconnect_reason;
    std::optional<Instant> server_alive_at;
    std::optional<bool> presence_sent;
    bool auth_busy { false };
    bool restoring_session { false };
    std::string sign_in_password;
    std::optional<std::string> sign_in_error;
    SignUpForm sign_up_form;
    std::optional<std::string> sign_up_error;
    std::optional<std::string> sign_up_username_hint;
    bool sign_up_username_hint_ok { false };
    std::string sign_up_username_checked;
    std::string username_input;
    std::string username_checked;
    std::optional<std::string> username_hint;
    bool username_hint_ok { false };
    bool username_saving { false };
    bool username_terms_accepted { false };
    std::optional<ResetForm> reset_form;
    ProfileForm profile_form;
    bool show_sign_up { false };
    bool settings_open { false };
    bool admin_open { false };
    std::vector<json::JsonValue> admin_rooms;
    std::vector<json::JsonValue> admin_users;
    std::vector<json::JsonValue> admin_active_users;
    std::optional<PendingAdminAction> pending_admin_action;
    AdminTab admin_tab { AdminTab::Rooms };
    std::string admin_search;
    // Stamp of the latest admin list received (App::replace_admin_list); 0
    // until one arrives. Views cache what they derive from the lists by it.
    std::uint64_t admin_lists_revision { 0 };

    // === Rooms (the joined room's content is in the base) ===============

    std::vector<records::RoomInfo> rooms;
    // Orders the answers of the room list and the unread summary.
    AnswerOrder answer_order;
    std::string room_filter;
    RoomSearch room_search;
    std::optional<std::int32_t> joined_room;
    std::optional<std::int32_t> joining_room;
    // A private room joined without being a member yet: its members, pins
    // and task lists are asked for once the service lets us in, so that a
    // refusal of those does not hide why the join failed.
    std::optional<std::int32_t> room_loads_after_join;
    std::vector<records::MemberInfo> room_members;
    std::optional<std::int32_t> clearing_history_room;
    TaskPanelState tasks;

    // === Private conversations and people ==============================

    std::vector<records::ConversationSummary> conversations;
    std::unordered_map<std::string, Timeline> private_messages;
    std::unordered_set<std::string> history_fetched;
    std::unordered_map<std::string, bool> history_has_more;
    std::unordered_set<std::string> history_loading;
    std::unordered_map<std::string, Typer> private_typing;
    std::unordered_set<std::string> messaging_blocked;
    std::optional<ChatTarget> history_merge_target;
    std::vector<records::ContactRow> contacts;
    std::unordered_set<std::string> muted_users;
    // Peers one has written to or called in this session.
    std::unordered_set<std::string> messaged_peers;
    std::string people_search_text;
    std::string people_search_sent;
    std::vector<records::UserSearchHit> people_search_results;
    std::string invite_search_text;
    std::string invite_search_sent;
    std::vector<records::UserSearchHit> invite_search_results;
    std::string user_search_text;
    std::vector<records::UserSearchHit> user_search_results;

    // Sends with attachments outlive a switch to another conversation: each
    // one's message goes out when its upload has finished. In sending order.
    std::vector<PendingUpload> pending_uploads;

    // === Dialogs and panels =============================================

    std::optional<PendingConfirm> pending_confirm;
    // The message whose deletion went out and has had no answer yet: a
    // refusal that comes meanwhile is the deletion's, not a send's.
    std::optional<std::string> deletion_awaited;
    std::optional<std::int32_t> password_dialog_room;
    std::string room_password_input;
    std::optional<RenameDraft> rename_room_text;
    std::optional<std::int32_t> clear_room_dialog;
    std::optional<ProfileCard> profile_card;
    std::optional<records::FileRef> media_viewer;
    bool members_open { false };
    bool tasks_open { false };
    bool pins_open { false };
    bool files_open { false };
    bool search_open { false };
    bool invite_open { false };
    bool new_room_open { false };
    std::string new_room_name;
    std::string new_room_password;
    bool contact_requests_open { false };
    bool emoji_picker_open { false };
    std::optional<std::string> emoji_picker_for;
    std::string emoji_search;
    std::optional<std::size_t> emoji_scroll_to;
    bool attach_menu_open { false };
    // File dialogs waiting for their answer, by number.
    std::map<std::uint64_t, FileDialogUse> file_dialogs;
    bool find_people { false };
    std::string contact_filter;
    std::optional<NicknameDraft> nickname_edit;

    // === Issued to this account =========================================

    // The relay credentials were issued to this account, and the pictures
    // of shared files belong to its rooms.
    std::optional<HeldIceServers> ice_servers;
    std::unordered_map<std::int32_t, TextureHandle> thumbnails;
    std::unordered_map<std::int32_t, TextureHandle> originals;
    std::unordered_set<std::int32_t> thumbnails_requested;
    std::unordered_set<std::int32_t> originals_requested;

    // Joining another room starts the room's content afresh.
    void forget_joined_room_content() { static_cast<JoinedRoomContent&>(*this) = {}; }

    friend bool operator==(AccountState const&, AccountState const&) = default;
};

}
