// The bookkeeping of sends with attachments: several may be in flight at
// once, to one conversation or to several, and their results come back in
// any order, each naming its send.

#include "app/app.h"

#include <algorithm>

namespace app {

namespace {

ChatTarget chat_target_of(net::AttachmentTarget const& target)
{
    if (auto const* room = std::get_if<net::RoomTarget>(&target))
        return ChatTarget::room(room->room_id);
    return ChatTarget::private_chat(std::get<net::PeerTarget>(target).user_key);
}

}

std::uint32_t App::uploads_in_flight(ChatTarget const& target) const
{
    std::uint32_t files = 0;
    for (auto const& upload : account.pending_uploads) {
        if (upload.target == target)
            files += upload.files;
    }
    return files;
}

std::optional<PendingUpload> App::take_pending_upload(
    net::AttachmentTarget const& target, std::optional<std::string> const& local_id)
{
    auto& pending = account.pending_uploads;
    // A result names its send by id; one without an id stands for the
    // oldest send to its conversation.
    auto found = local_id
        ? std::find_if(pending.begin(), pending.end(), [&](auto const& upload) { return upload.local_id == *local_id; })
        : std::find_if(pending.begin(), pending.end(),
              [&, to = chat_target_of(target)](auto const& upload) { return upload.target == to; });
    if (found == pending.end())
        return std::nullopt;
    PendingUpload upload = std::move(*found);
    pending.erase(found);
    return upload;
}

void App::end_failed_upload(std::string const& local_id)
{
    std::erase_if(account.pending_uploads, [&](auto const& upload) { return upload.local_id == local_id; });
}

}
