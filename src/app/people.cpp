// People: display names, photos and profiles looked up by user key, the
// profile card, and the rows built for the conversation and member lists.
// Each look-up falls back step by step and never fails.

#include "app/app.h"
#include "app/text.h"

#include <fmt/format.h>

namespace app {

namespace {

// Gives a pointer to the first matching element, or null when none matches. It points into the
// list itself, so it must not be kept once the list changes.
template<typename List, typename Match>
auto const* first_where(List const& list, Match match)
{
    for (auto const& element : list) {
        if (match(element))
            return &element;
    }
    // The cast gives both returns the same type; a bare nullptr would break the deduction of the
    // return type.
    return static_cast<typename List::value_type const*>(nullptr);
}

}

// Tries the nickname of an accepted contact, then the name in the conversation list, then the key
// itself. Callers such as member_rows compare the result with the key to learn that no name was
// found.
std::string App::display_name_of(std::string const& key) const
{
    if (auto account_id = parse_db_id(key)) {
        auto const* contact = first_where(
            account.contacts, [&](auto const& row) { return row.user_id == *account_id && row.status == "accepted"; });
        // A blank nickname is no nickname: the name shows instead.
        if (contact && contact->nickname && !is_blank(*contact->nickname))
            return *contact->nickname;
    }
    if (auto const* entry = first_where(account.conversations, [&](auto const& c) { return c.peer_id == key; }))
        return entry->peer_name;
    return key;
}

std::optional<std::string> App::photo_url_of(std::string const& key) const
{
    // The own account has the last word here: without a photo there, the answer is none and the
    // other lists are not asked.
    if (key == account.my_key && account.me)
        return account.me->photo_url;
    // An entry without a photo does not end the search here or in the conversations; the next
    // source is tried.
    if (auto const* user = first_where(account.room_users, [&](auto const& u) { return u.id == key; });
        user && user->photo_url)
        return user->photo_url;
    if (auto const* entry = first_where(account.conversations, [&](auto const& c) { return c.peer_id == key; });
        entry && entry->peer_photo)
        return entry->peer_photo;
    if (auto account_id = parse_db_id(key)) {
        // The last source, so its photo is returned even when it is empty.
        if (auto const* member = first_where(account.room_members, [&](auto const& m) { return m.id == *account_id; }))
            return member->photo_url;
    }
    return std::nullopt;
}

// The first list that knows the key supplies the whole profile; fields are not merged. A member
// without a photo thus gives none, even when the conversation entry has one. An unknown key gives
// an empty profile.
Profile App::profile_of(std::string const& key) const
{
    if (auto account_id = parse_db_id(key)) {
        if (auto const* member = first_where(account.room_members, [&](auto const& m) { return m.id == *account_id; }))
            return { member->name, member->role.value_or(""), member->photo_url, member->username };
        // Contacts of any status count here, while display_name_of takes nicknames from accepted
        // ones only.
        if (auto const* contact
            = first_where(account.contacts, [&](auto const& c) { return c.user_id == *account_id; }))
            return { contact->name, contact->role.value_or(""), contact->photo_url, contact->username };
    }
    if (auto const* user = first_where(account.room_users, [&](auto const& u) { return u.id == key; }))
        return { user->name, user->role, user->photo_url, user->username };
    if (auto const* entry = first_where(account.conversations, [&](auto const& c) { return c.peer_id == key; }))
        return { entry->peer_name, entry->peer_role, entry->peer_photo, std::nullopt };
    return {};
}

// Asks the room's users before its members, the reverse of profile_of, and answers with the key as
// name and an empty role when neither has it.
std::pair<std::string, std::string> App::room_user_info(std::string const& key) const
{
    if (auto const* user = first_where(account.room_users, [&](auto const& u) { return u.id == key; }))
        return { user->name, user->role };
    if (auto account_id = parse_db_id(key)) {
        if (auto const* member = first_where(account.room_members, [&](auto const& m) { return m.id == *account_id; }))
            return { member->name, member->role.value_or("") };
    }
    return { key, "" };
}

void App::open_profile_card(std::string const& key, Rect anchor, std::string name, std::optional<std::string> photo,
    std::string role)
{
    // Guests have no profile to show.
    auto account_id = parse_db_id(key);
    if (!account_id)
        return;
    // handle_escape closes a reaction picker before the card, so one left open would take the
    // first Escape.
    conversation.reaction_picker_for.reset();
    account.emoji_picker_open = false;

    bool own = key == account.my_key;
    Profile known = profile_of(key);
    ProfileCard card;
    card.key = key;
    // The own card is filled from the account and ignores the arguments; until the account is
    // loaded, only the given name is shown.
    if (own && account.me) {
        card.name = account.me->name;
        card.role = account.me->role.value_or("");
        card.photo_url = account.me->photo_url;
        card.username = account.me->username;
    } else if (own) {
        card.name = std::move(name);
    } else {
        // What the caller passed wins, and gaps are filled from the known profile: an empty name
        // with a known "Ann" shows "Ann".
        card.name = name.empty() ? known.name : std::move(name);
        card.photo_url = photo ? std::move(photo) : known.photo_url;
        card.role = role.empty() ? known.role : std::move(role);
        card.username = known.username;
    }
    card.anchor = anchor;
    card.menu_open = false;
    if (own)
        card.can_message = true;
    account.profile_card = std::move(card);

    // The card opens at once with what is known, and the profile of another person is requested as
    // well.
    if (!own)
        send_rest(net::rest::LoadUser { *account_id });
}

// Looks for the name in the own account, then the room's users, then its members. The first match
// wins when several share a name, and without a match no card opens.
void App::open_profile_card_by_name(std::string const& name, Rect anchor)
{
    if (account.me && account.me->name == name) {
        open_profile_card(account.my_key, anchor, name, std::nullopt, "");
        return;
    }
    // Guests are passed over in the search itself, so a guest does not hide an account of the same
    // name further down.
    if (auto const* user = first_where(
            account.room_users, [&](auto const& u) { return u.name == name && parse_db_id(u.id).has_value(); })) {
        // Copies: opening the card may not keep references into the list.
        open_profile_card(std::string(user->id), anchor, name, user->photo_url, user->role);
        return;
    }
    if (auto const* member = first_where(account.room_members, [&](auto const& m) { return m.name == name; })) {
        open_profile_card(records::account_user_key(member->id), anchor, name, member->photo_url,
            member->role.value_or(""));
    }
}

// Keeps the order of account.conversations. The name goes through display_name_of, so a nickname
// replaces the peer's own name.
std::vector<ConversationRow> App::conversation_rows() const
{
    std::vector<ConversationRow> rows;
    rows.reserve(account.conversations.size());
    for (auto const& entry : account.conversations) {
        rows.push_back({ entry.peer_id, display_name_of(entry.peer_id), entry.last_message, entry.peer_photo,
            entry.unread_count, entry.last_ts });
    }
    return rows;
}

std::vector<MemberRow> App::member_rows() const
{
    // Stays empty when no room is open or the room is not listed, and then no row gets the "Owner"
    // badge.
    std::optional<std::int32_t> owner;
    if (auto room = conversation.open_chat.room_id()) {
        if (auto const* listed = first_where(account.rooms, [&](auto const& r) { return r.id == *room; }))
            owner = listed->owner_id;
    }
    auto own_account = parse_db_id(account.my_key);

    // A member counts as online when any of its entries says so; the set
    // keeps this linear in the size of a large room.
    std::unordered_set<std::int32_t> online;
    // A pass of its own before the rows are built: if member 7 is listed first offline and then
    // online, both of its rows must show online.
    for (auto const& member : account.room_members) {
        if (member.online)
            online.insert(member.id);
    }

    std::vector<MemberRow> rows;
    rows.reserve(account.room_members.size());
    for (auto const& member : account.room_members) {
        MemberRow row;
        std::string key = records::account_user_key(member.id);
        row.name = display_name_of(key);
        // Getting the key back means no name was found, so the member list's own name is used.
        if (row.name == key)
            row.name = member.name;
        row.username_label = member.username ? fmt::format("@{}", *member.username) : std::string();
        row.photo_url = member.photo_url;
        // Tested before the role, so an admin who owns the room is shown as "Owner".
        if (owner && *owner == member.id)
            row.badge = "Owner";
        else if (member.role == "admin" || member.role == "superadmin")
            row.badge = "Admin";
        row.id = member.id;
        // The own row is online however late the service's list is.
        row.online = (own_account && *own_account == member.id) || online.contains(member.id);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Maps user keys to pictures already held. People without a photo, or whose picture is not in
// pictures, are left out, so callers must expect missing keys; nothing is requested here.
std::unordered_map<std::string, TextureHandle> App::assignable_people(
    std::vector<std::pair<std::string, std::string>> const& people) const
{
    std::unordered_map<std::string, TextureHandle> textures;
    for (auto const& [key, name] : people) {
        auto url = photo_url_of(key);
        if (!url)
            continue;
        auto found = pictures.find(*url);
        if (found != pictures.end())
            textures.emplace(key, found->second);
    }
    return textures;
}

}
