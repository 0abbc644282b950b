#pragma once

// The whole state of the client, owned by the UI thread. The views read its
// fields while drawing and change it through its methods; every other thread
// talks to it through the queues it drains once per frame, so it has no lock.
//
// The methods are spread over files by concern: construction and status
// (app.cpp), rooms and people (rooms.cpp, people.cpp, people_rows.cpp), pictures
// (app_pictures.cpp) and attachments (attachments.cpp).

#include "app/account_state.h"
#include "app/call_state.h"
#include "app/chat_target.h"
#include "app/config.h"
#include "app/conversation_state.h"
#include "app/people_rows.h"
#include "app/pictures.h"
#include "app/services.h"
#include "app/status.h"
#include "app/task_panel.h"
#include "app/timeline.h"
#include "app/view_state.h"
#include "json/json_value.h"
#include "net/attachment_source.h"
#include "net/rest/attachment_target.h"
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
    // Sends the join and asks for the room's content once it is sure to
    // let us in; the open conversation is left as it is.
    void send_join(std::int32_t room_id, std::optional<std::string> password);
    // Asks for a joined room's members, pins and task lists, and its shared
    // files while that section is open.
    void load_room_content(std::int32_t room_id);
    void open_private_chat(std::string const& key);
    // Back to the home view (Escape, the headers' back buttons): a room is
    // left, and a join still unanswered is given up.
    void close_conversation();
    void forget_pending_join();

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

    // The files of the sends to this conversation still uploading.
    std::uint32_t uploads_in_flight(ChatTarget const& target) const;
    // Takes the send a result answers out of the sends in flight.
    std::optional<PendingUpload> take_pending_upload(
        net::AttachmentTarget const& target, std::optional<std::string> const& local_id);
    // A send whose upload failed ends without a local copy.
    void end_failed_upload(std::string const& local_id);

    // The display name of where attachments would go, or why they cannot.
    util::Expected<std::string, std::string> attach_target() const;
    void add_attachment(GuiContext& gui, net::AttachmentSource source);
    void attach_dropped_files(GuiContext& gui);
    bool paste_from_clipboard(GuiContext& gui);
    void pick_files_to_attach(GuiContext& gui);
    void pick_media_to_attach(GuiContext& gui, MediaKind kind);
    void save_attachment(records::FileRef const& file);
    // The data exports ask where to save through the same dialogs as the
    // attachments, and send the export once a path is chosen.
    void export_my_data();
    void export_user_data(std::int32_t user_id, std::string default_name);
    void pick_profile_photo();
    // Shows a file dialog that does not block; its answer is applied by
    // take_file_dialog_replies, in this call already when it is ready.
    void start_file_dialog(FileDialogRequest request, FileDialogUse use);
    // Applies the answers of the dialogs that closed; once per frame.
    void take_file_dialog_replies(GuiContext& gui);
    // A dialog for this use is open and not answered yet.
    bool file_dialog_open(FileDialogUse const& use) const;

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
    // Replaces the admin list of `section` ("rooms", "users", any other
    // name: the active users) and stamps the lists anew.
    void replace_admin_list(std::string_view section, std::vector<json::JsonValue> rows);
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
    // The answers of file dialogs, created with the first dialog.
    std::optional<net::Receiver<FileDialogReply>> file_dialog_rx;
    std::optional<net::Sender<FileDialogReply>> file_dialog_tx;
    std::uint64_t file_dialog_counter { 0 };

    // === Settings and what outlives an account ==========================

    Config config;
    std::string theme;
    // The sign-in form keeps the last login across sign-outs.
    std::string sign_in_login;
    // Numbers local message ids and call ids; never goes back, so ids stay
    // unique across conversations and accounts.
    std::uint64_t local_message_counter { 0 };
    // Stamps the admin lists as they arrive; never goes back, so a stamp of
    // one account's lists never stands for another's.
    std::uint64_t admin_list_counter { 0 };

    // === The account and the open conversation ==========================

    // Replaced by a fresh value on sign-out and account deletion.
    AccountState account;
    // Replaced when another conversation opens and on sign-out.
    ConversationState conversation;

    // === Call, status, shared pictures and window ========================

    std::optional<ActiveCall> call;
    StatusToast status;
    std::optional<QueuedStatus> queued_status;
    // Avatars, link previews and the emoji table are the same for every
    // account and stay cached across sign-outs.
    std::unordered_map<std::string, TextureHandle> pictures;
    std::unordered_set<std::string> pictures_requested;
    std::unordered_map<std::string, std::optional<records::LinkPreview>> link_previews;
    std::unordered_set<std::string> link_previews_requested;
    std::shared_ptr<records::EmojiData const> emoji_data;
    bool emoji_data_requested { false };
    // Window layout and the views' own choices.
    bool narrow { false };
    std::optional<Rect> chat_rect;
    HomeTab home_tab { HomeTab::Chats };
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

    // The preview of a picture in memory, made at once; a picture on disk is
    // read and decoded on the thread "decode" and its preview set on arrival.
    TextureHandle attachment_preview(GuiContext& gui, net::AttachmentSource const& source);
    void attach_preview(decoded_image::Preview preview);

    AppServices m_services;

    // === Frame cycle, event handling and actions (private) ==============

    // Cleared when the App lets go of the call whose engine holds it, so
    // that the engine's last signals are not sent.
    std::shared_ptr<std::atomic<bool>> m_call_signals_open;
};

}
