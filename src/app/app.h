#pragma once

// The whole state of the client, owned by the UI thread. The views read its
// fields while drawing and change it through its methods; every other thread
// talks to it through the queues it drains once per frame, so it has no lock.
//
// The methods are spread over files by concern: construction and status
// (app.cpp), rooms and people (rooms.cpp, people.cpp, rows.cpp), pictures
// (app_pictures.cpp) and attachments (attachments.cpp).

#include "app/call_state.h"
#include "app/chat_target.h"
#include "app/config.h"
#include "app/people_rows.h"
#include "app/pictures.h"
#include "app/services.h"
#include "app/status.h"
#include "app/task_panel.h"
#include "app/timeline.h"
#include "app/view_state.h"
#include "json/json_value.h"
#include "net/attachment_source.h"
#include "records/records.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
};

// A file waiting to be sent with the next message.
struct PendingAttachment {
    // Present only for pictures that could be read and decoded.
    TextureHandle preview;
    net::AttachmentSource source;
};

inline constexpr std::size_t max_attachments = 10;
inline constexpr std::uint64_t max_attachment_bytes = 10u * 1024 * 1024;

enum class MediaKind {
    Pictures,
    Videos,
};

// Logs a graphics device error nobody handled and carries on.
void log_graphics_error(std::string_view error);

class App {
public:
    // Builds the App in its fixed order: fonts, the graphics error hook, the
    // single-instance listener, the show-window queue, the settings, the
    // network client, autostart, the theme, the stored-token loader, the
    // picture decoder and the tray. Never fails: each step that cannot be
    // done leaves its part of the App absent.
    static std::unique_ptr<App> create(AppServices services);

    App(App const&) = delete;
    App& operator=(App const&) = delete;
    ~App();

    // --- Status, mute --------------------------------------------------

    void show_status(GuiContext& gui, std::string text, StatusKind kind);
    void show_status_text(GuiContext& gui, std::string_view text, StatusKind kind);
    void queue_status(std::string text, StatusKind kind);
    void toggle_mute(std::string const& key);

    // --- Rooms, conversations and people --------------------------------

    static void sort_rooms(std::vector<records::RoomInfo>& rooms);
    static void sort_conversations(std::vector<records::ConversationSummary>& conversations);

    // The rooms matching the typed search, once the service has answered
    // the current text; sends the search after 0.22 s without change.
    std::optional<std::vector<records::RoomInfo>> room_search_results(double now);
    void search_people();
    void search_invitees();

    std::string display_name_of(std::string const& key) const;
    std::optional<std::string> photo_url_of(std::string const& key) const;
    Profile profile_of(std::string const& key) const;
    std::pair<std::string, std::string> room_user_info(std::string const& key) const;
    std::string room_name(std::int32_t room_id) const;

    void open_profile_card(std::string const& key, Rect anchor, std::string name, std::optional<std::string> photo,
        std::string role);
    void open_profile_card_by_name(std::string const& name, Rect anchor);

    void open_room(records::RoomInfo const& room);
    void join_room(std::int32_t room_id, std::optional<std::string> password);
    void open_private_chat(std::string const& key);

    // The conversation entry of a peer, created (and its profile asked for,
    // for an account key) when missing.
    records::ConversationSummary& conversation_entry(std::string const& key);
    // Places the NEW MESSAGES marker of a private conversation once its
    // timeline holds messages of the peer.
    void place_unread_marker(std::string const& key);

    std::vector<ConversationRow> conversation_rows() const;
    std::vector<MemberRow> member_rows() const;
    // The decoded pictures of the given (key, name) people, for the task
    // panel's assignee lists; people without a known photo or a decoded
    // picture are left out.
    std::unordered_map<std::string, TextureHandle> assignable_people(
        std::vector<std::pair<std::string, std::string>> const& people) const;

    // --- Pictures -------------------------------------------------------

    void request_picture(std::string const& key);
    void request_file_thumbnail(records::FileRef const& file);
    void request_full_image(records::FileRef const& file);
    // Hands fetched bytes to the thread "decode".
    void queue_image_job(ImageJob job);
    // Moves every decoded picture into its map; the first step of each
    // frame's event handling.
    void take_decoded_images();

    // --- Attachments ----------------------------------------------------

    // The display name of where attachments would go, or why they cannot.
    util::Expected<std::string, std::string> attach_target() const;
    void add_attachment(GuiContext& gui, net::AttachmentSource source);
    void attach_dropped_files(GuiContext& gui);
    bool paste_from_clipboard(GuiContext& gui);
    void pick_files_to_attach(GuiContext& gui);
    void pick_media_to_attach(GuiContext& gui, MediaKind kind);
    void save_attachment(records::FileRef const& file);
    std::optional<std::filesystem::path> pick_save_path(std::string_view default_name);
    void pick_profile_photo();

    // ==== Frame cycle, event handling and actions ========================
    // (logic.cpp, handle_net_events*.cpp, handle_server_message*.cpp,
    // actions_messaging.cpp, actions_account.cpp, call_control.cpp,
    // notifications.cpp)

    // --- Frame cycle ----------------------------------------------------

    // Everything that arrived from other threads enters the App here, once
    // per frame, before drawing.
    void logic(GuiContext& gui);
    void handle_escape(GuiContext& gui);
    void update_title(GuiContext& gui);
    // Removes the typing indicators whose time is up; true when any went.
    bool expire_typers(Instant now);

    // --- Network events and live-session messages -----------------------

    // Stores the decoded pictures, then applies every queued network event
    // in posting order.
    void handle_net_events(GuiContext& gui);
    void handle_net_event(GuiContext& gui, net::NetEvent event);
    void handle_server_message(GuiContext& gui, protocol::ServerMessage message);

    // --- Messaging ------------------------------------------------------

    void send_message();
    void submit_edit();
    void toggle_reaction(std::string const& message_id, std::string const& emoji);
    // Deletes a message of the open conversation; `peer` names the private
    // conversation it belongs to, none for a room message.
    void delete_message(std::string const& message_id, std::optional<std::string> const& peer);
    void toggle_pin(std::string const& message_id);
    void send_typing();
    void load_older_history();
    // (older history exists, an older page is loading) of the open
    // conversation.
    std::pair<bool, bool> history_flags() const;
    void count_new_below(bool mine);
    void toggle_message_toolbar(std::string const& message_id);
    std::string speaker_name(std::string const& key) const;
    void jump_to_message(std::string const& message_id);
    void remember_emoji(std::string const& emoji);
    void mark_private_read();
    std::vector<MentionCandidate> mention_candidates(std::string_view query) const;
    std::optional<records::LinkPreview> link_preview(std::string const& url);
    void merge_recent_conversations(std::vector<records::ConversationSummary> list);
    // Queues the refusal of an action that needs the live session and
    // returns true when the session is not connected.
    bool refuse_unless_connected();
    // The reconnect bar's Retry: the count starts again and the network
    // thread's wait before its next attempt ends at once.
    void retry_connection();

    // --- Notifications --------------------------------------------------

    void on_private_message(GuiContext& gui, std::string from, std::string id, std::string message,
        std::optional<std::string> ts, std::vector<records::FileRef> files, std::optional<records::ReplyRef> reply_to);
    void notify_room_message(GuiContext& gui, std::string const& sender_key, std::string const& sender_name,
        std::string const& text);
    void on_incoming_call(GuiContext& gui, std::string call_id, records::CallPeer from);
    // The window is not hidden in the tray and has the focus.
    bool window_shown_and_focused(GuiContext& gui) const;

    // --- Calls ----------------------------------------------------------

    void start_call(std::string const& key, GuiContext& gui);
    void accept_call(GuiContext& gui);
    void decline_call();
    void hang_up();
    void clear_call();
    void start_call_engine(GuiContext& gui);
    void refresh_ice_servers();
    // Applies what the call engine reported since the last frame.
    void apply_call_status(GuiContext& gui);
    // Forwards the engine's signals when the network link has no sender of
    // its own for other threads.
    void forward_queued_call_signals();

    // --- Account and settings -------------------------------------------

    void submit_sign_in();
    void submit_sign_up();
    void check_signup_username();
    void check_username_available();
    void submit_username();
    void request_password_reset();
    void start_browser_sign_in(GuiContext& gui);
    void sign_out();
    void open_settings_page();
    void set_theme_choice(GuiContext& gui, std::string const& name);
    void apply_account_theme(GuiContext& gui, std::string const& name);
    void run_admin_action();
    // Sends the deletion of one's own account with the delete dialog's input.
    void submit_account_deletion();

    // ==== End of frame cycle, event handling and actions ==================

    // --- Plumbing -------------------------------------------------------

    void send(NetCommand command);
    void send_ws(protocol::ClientMessage message);
    void send_rest(RestRequest request);

    // The service origin all requests go to.
    std::string const& base_url() const { return config.base_url; }

    GuiContext& gui() { return *m_services.gui; }
    DesktopServices& desktop() { return *m_services.desktop; }
    CallFacade& calls() { return *m_services.calls; }
    Clock const& clock() const { return *m_services.clock; }

    // === Queues and handles =============================================

    std::unique_ptr<NetLink> net;
    std::optional<net::Sender<ImageJob>> image_jobs;
    std::optional<net::Receiver<DecodedImage>> decoded_images;
    std::unique_ptr<ShowRequests> instance_show;
    net::Receiver<ShowWindow> show_window_rx;
    net::Sender<ShowWindow> show_window_tx;
    std::optional<net::Receiver<std::optional<std::string>>> stored_token;
    std::unique_ptr<BrowserSignIn> browser_sign_in;
    std::unique_ptr<Tray> tray;

    // === Settings, session and account ==================================

    Config config;
    std::string theme;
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
    std::string sign_in_login;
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

    // === Rooms ==========================================================

    std::vector<records::RoomInfo> rooms;
    std::string room_filter;
    RoomSearch room_search;
    std::optional<std::int32_t> joined_room;
    std::optional<std::int32_t> joining_room;
    Timeline room_messages;
    std::vector<records::UserData> room_users;
    std::vector<records::MemberInfo> room_members;
    Timeline pinned_messages;
    std::unordered_set<std::string> pinned_ids;
    std::vector<records::RoomFile> room_files;
    std::string history_search_text;
    Timeline history_search_results;
    std::string history_search_shown;
    // The trimmed history query last sent.
    std::string history_search_sent;
    bool room_has_more { false };
    bool room_history_loading { false };
    std::vector<Typer> room_typing;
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

    // === The open conversation =========================================

    ChatTarget open_chat;
    std::string composer_text;
    std::vector<PendingAttachment> attachments;
    std::optional<ReplyDraft> reply_to;
    std::optional<EditDraft> editing;
    std::optional<std::string> selected_message;
    std::optional<std::string> reaction_picker_for;
    std::optional<TypingSent> last_typing_sent;
    std::optional<UnreadMarker> unread_marker;
    NewBelow new_below;
    std::optional<PendingJump> pending_jump;
    std::optional<PendingPrivateUpload> pending_private_upload;
    std::uint32_t uploads_in_flight { 0 };
    std::uint64_t local_message_counter { 0 };
    // Scroll state of the message list.
    bool stick_to_bottom { true };
    bool at_bottom { true };
    bool scroll_to_bottom { false };
    bool scroll_to_marker { false };
    bool awaiting_history { false };
    ScrollAnchor scroll_anchor;
    bool scroll_anchor_pending { false };
    std::optional<float> pending_scroll_offset;
    std::uint32_t pending_unread_count { 0 };
    std::uint32_t marker_settle_frames { 0 };
    double stick_until { 0.0 };
    float list_offset { 0 };
    float list_content_height { 0 };
    float timeline_height { 0 };
    std::optional<std::string> highlight;
    double highlight_until { 0.0 };
    // Composer state kept between frames.
    bool composer_focused { false };
    bool composer_focused_at_press { false };
    bool focus_composer { false };
    bool edit_focus_pending { false };
    std::optional<std::vector<MentionCandidate>> mention_box;
    std::size_t mention_at { 0 };

    // === Dialogs, panels and layout =====================================

    std::optional<PendingConfirm> pending_confirm;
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
    bool emoji_data_requested { false };
    std::optional<std::size_t> emoji_scroll_to;
    Rect reaction_anchor;
    bool attach_menu_open { false };
    bool narrow { false };
    std::optional<Rect> chat_rect;
    HomeTab home_tab { HomeTab::Chats };
    bool find_people { false };
    std::string contact_filter;
    std::optional<NicknameDraft> nickname_edit;

    // === Call, status, pictures and window ==============================

    std::optional<ActiveCall> call;
    std::optional<HeldIceServers> ice_servers;
    StatusToast status;
    std::optional<QueuedStatus> queued_status;
    std::unordered_map<std::int32_t, TextureHandle> thumbnails;
    std::unordered_map<std::int32_t, TextureHandle> originals;
    std::unordered_map<std::string, TextureHandle> pictures;
    std::unordered_set<std::int32_t> thumbnails_requested;
    std::unordered_set<std::int32_t> originals_requested;
    std::unordered_set<std::string> pictures_requested;
    std::unordered_map<std::string, std::optional<records::LinkPreview>> link_previews;
    std::unordered_set<std::string> link_previews_requested;
    std::shared_ptr<records::EmojiData const> emoji_data;
    std::string window_title;
    bool window_hidden { false };
    bool quitting { false };
    bool was_focused { false };

    // === Frame cycle, event handling and actions ========================

    // The call engine's signals on their way to the service, for a network
    // link that offers no sender other threads may use.
    std::optional<net::Sender<protocol::ClientMessage>> call_signal_tx;
    std::optional<net::Receiver<protocol::ClientMessage>> call_signal_rx;

private:
    App(AppServices services, net::Sender<ShowWindow> show_tx, net::Receiver<ShowWindow> show_rx);

    // The preview texture of a picture attachment, or none.
    TextureHandle attachment_preview(GuiContext& gui, net::AttachmentSource const& source);

    AppServices m_services;

    // === Frame cycle, event handling and actions (private) ==============

    // Cleared when the App lets go of the call whose engine holds it, so
    // that the engine's last signals are not sent.
    std::shared_ptr<std::atomic<bool>> m_call_signals_open;
};

}
