/*
 * Reads and edits SDP as lists of lines instead of a parsed model. split_sdp sorts the lines into
 * the session part and one list per "m=" section; readers search those lists with attribute(), and
 * rewriters change them in place and let join_sdp write the text again. Where a value may stand at
 * either level, the section's own line is looked up first and the session's second. No state is
 * kept between calls: each one splits the text it is given, so line indexes and sections never
 * outlive a call.
 */
#include "call/rtc/sdp_text.h"

#include "util/ascii.h"

#include <algorithm>

namespace rtc {

namespace {

// The value behind "a=<name>:", as a view into `line` that lasts no longer than the line does. For
// "a=mid:0" and the name "mid" it is "0"; for "a=mid:" it is an empty value, which is not the same
// as none.
std::optional<std::string_view> attribute(std::string_view line, std::string_view name)
{
    // The length test comes first because line[2 + name.size()] is read last. The colon test keeps
    // a name from matching a longer one: "a=msid-semantic:" is no "msid" line.
    if (line.size() > name.size() + 2 && line.starts_with("a=") && line.substr(2, name.size()) == name
        && line[2 + name.size()] == ':')
        return line.substr(3 + name.size());
    return std::nullopt;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The first fingerprint line decides. If it has no space between algorithm and value the search
// ends with none, even when a later line is well formed. "SHA-256 ab:cd" becomes "sha-256" and
// "AB:CD", so texts that differ in case alone compare equal.
std::optional<Fingerprint> fingerprint_in(std::vector<std::string> const& lines)
{
    for (auto const& line : lines) {
        auto value = attribute(line, "fingerprint");
        if (!value)
            continue;
        auto space = value->find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        return Fingerprint { util::ascii_lowered(value->substr(0, space)), upper(value->substr(space + 1)) };
    }
    return std::nullopt;
}

std::optional<std::string> mid_in(std::vector<std::string> const& lines)
{
    for (auto const& line : lines) {
        if (auto value = attribute(line, "mid"))
            return std::string(*value);
    }
    return std::nullopt;
}

}

// Cuts at LF and then drops one CR, so both line endings work and a last line without an ending
// still counts. Empty lines are left out. A section is created by its "m=" line, so it has at
// least one entry and the callers may use front() on it.
SdpSections split_sdp(std::string_view sdp)
{
    SdpSections out;
    std::size_t at = 0;
    while (at < sdp.size()) {
        auto end = sdp.find('\n', at);
        auto line = sdp.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? sdp.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.starts_with("m="))
            out.media.emplace_back();
        if (out.media.empty())
            out.session.emplace_back(line);
        else
            out.media.back().emplace_back(line);
    }
    return out;
}

std::string join_sdp(SdpSections const& sections)
{
    std::string out;
    for (auto const& line : sections.session)
        out += line + "\r\n";
    for (auto const& media : sections.media) {
        for (auto const& line : media)
            out += line + "\r\n";
    }
    return out;
}

std::optional<std::size_t> mline_of_mid(std::string_view sdp, std::string_view mid)
{
    auto sections = split_sdp(sdp);
    for (std::size_t i = 0; i < sections.media.size(); ++i) {
        // A section without a mid compares unequal to any text, an empty `mid` included, because
        // the optional must hold a value to match.
        if (mid_in(sections.media[i]) == mid)
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> mid_of_mline(std::string_view sdp, std::size_t mline)
{
    auto sections = split_sdp(sdp);
    if (mline >= sections.media.size())
        return std::nullopt;
    return mid_in(sections.media[mline]);
}

// An index beyond the last section is no error here: the session-level line is used, as for a
// section with no readable fingerprint of its own.
std::optional<Fingerprint> fingerprint_of(std::string_view sdp, std::size_t mline)
{
    auto sections = split_sdp(sdp);
    if (mline < sections.media.size()) {
        if (auto own = fingerprint_in(sections.media[mline]))
            return own;
    }
    return fingerprint_in(sections.session);
}

std::optional<std::string> setup_role(std::string_view sdp)
{
    auto sections = split_sdp(sdp);
    auto find = [](std::vector<std::string> const& lines) -> std::optional<std::string> {
        for (auto const& line : lines) {
            if (auto value = attribute(line, "setup"))
                return std::string(*value);
        }
        return std::nullopt;
    };
    if (!sections.media.empty()) {
        if (auto role = find(sections.media.front()))
            return role;
    }
    return find(sections.session);
}

// Replaces lines that are there and adds none, so a text without a setup line comes back without
// one.
std::string with_setup_role(std::string_view sdp, std::string_view role)
{
    auto sections = split_sdp(sdp);
    auto rewrite = [&](std::vector<std::string>& lines) {
        for (auto& line : lines) {
            if (attribute(line, "setup"))
                line = "a=setup:" + std::string(role);
        }
    };
    rewrite(sections.session);
    for (auto& media : sections.media)
        rewrite(media);
    return join_sdp(sections);
}

std::string reject_extra_media(std::string_view sdp)
{
    auto sections = split_sdp(sdp);
    bool kept_audio = false;
    bool changed = false;
    std::vector<std::string> rejected_mids;
    for (auto& media : sections.media) {
        auto& mline = media.front();
        // The first audio section is kept whatever its port is; a second audio section is treated
        // like video.
        if (!kept_audio && mline.starts_with("m=audio ")) {
            kept_audio = true;
            continue;
        }
        // "m=<media> <port> <proto> <fmt>...": the port becomes 0.
        auto first = mline.find(' ');
        auto second = first == std::string::npos ? std::string::npos : mline.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        // A section that is already at port 0 does not count as a change, so a text with nothing
        // else to reject is returned as it came, line endings included.
        if (mline.substr(first + 1, second - first - 1) == "0")
            continue;
        // In "m=video 9 UDP/TLS/RTP/SAVPF 96" the spaces are at 7 and 9: the first 8 characters
        // stay, "0" follows, and the rest is taken from the second space on.
        mline = mline.substr(0, first + 1) + "0" + mline.substr(second);
        changed = true;
        if (auto mid = mid_in(media))
            rejected_mids.push_back(*mid);
        // With "a=bundle-only", port 0 means that the section is offered inside the bundle;
        // without that line it means the section is rejected.
        std::erase_if(media, [](std::string const& line) { return line == "a=bundle-only"; });
    }
    if (!changed)
        return std::string(sdp);
    for (auto& line : sections.session) {
        if (!line.starts_with("a=group:BUNDLE"))
            continue;
        std::string rebuilt = "a=group:BUNDLE";
        // 14 is the length of "a=group:BUNDLE". What follows is read as mids split by spaces, so
        // with mid 1 rejected "a=group:BUNDLE 0 1" becomes "a=group:BUNDLE 0".
        std::string_view rest = std::string_view(line).substr(14);
        std::size_t at = 0;
        while (at < rest.size()) {
            while (at < rest.size() && rest[at] == ' ')
                ++at;
            auto start = at;
            while (at < rest.size() && rest[at] != ' ')
                ++at;
            auto mid = std::string(rest.substr(start, at - start));
            if (!mid.empty() && std::find(rejected_mids.begin(), rejected_mids.end(), mid) == rejected_mids.end())
                rebuilt += " " + mid;
        }
        line = rebuilt;
    }
    return join_sdp(sections);
}

std::size_t media_count(std::string_view sdp)
{
    return split_sdp(sdp).media.size();
}

std::optional<IceCredentials> ice_credentials_of(std::string_view sdp, std::size_t mline)
{
    auto sections = split_sdp(sdp);
    auto find = [](std::vector<std::string> const& lines, std::string_view name) -> std::optional<std::string> {
        for (auto const& line : lines) {
            if (auto value = attribute(line, name))
                return std::string(*value);
        }
        return std::nullopt;
    };
    // Each name is looked up on its own, so the ufrag may come from the section and the password
    // from the session.
    auto pick = [&](std::string_view name) {
        std::optional<std::string> value;
        if (mline < sections.media.size())
            value = find(sections.media[mline], name);
        return value ? value : find(sections.session, name);
    };
    auto ufrag = pick("ice-ufrag");
    auto pwd = pick("ice-pwd");
    if (!ufrag || !pwd)
        return std::nullopt;
    return IceCredentials { *ufrag, *pwd };
}

// Credentials are replaced where a line exists and never added. The first section loses its old
// candidates even when `candidates` is empty, so a caller can use this to renew the credentials
// alone.
std::string with_ice_credentials(
    std::string_view sdp, IceCredentials const& credentials, std::vector<std::string> const& candidates)
{
    auto sections = split_sdp(sdp);
    auto rewrite = [&](std::vector<std::string>& lines) {
        for (auto& line : lines) {
            if (attribute(line, "ice-ufrag"))
                line = "a=ice-ufrag:" + credentials.ufrag;
            else if (attribute(line, "ice-pwd"))
                line = "a=ice-pwd:" + credentials.pwd;
        }
    };
    rewrite(sections.session);
    for (auto& media : sections.media)
        rewrite(media);
    if (!sections.media.empty()) {
        auto& first = sections.media.front();
        // Candidates of the earlier generation would be taken for new ones.
        std::erase_if(first, [](std::string const& line) {
            return attribute(line, "candidate").has_value() || line == "a=end-of-candidates";
        });
        // These must be whole "a=candidate:" lines without a line ending, as join_sdp adds the
        // CRLF.
        first.insert(first.end(), candidates.begin(), candidates.end());
    }
    return join_sdp(sections);
}

std::string with_stream_id(std::string_view sdp, std::string_view stream_id, std::string_view track_id)
{
    auto sections = split_sdp(sdp);
    std::string msid = std::string(stream_id) + " " + std::string(track_id);
    bool named = false;
    for (auto& media : sections.media) {
        std::erase_if(media, [](std::string const& line) { return attribute(line, "msid").has_value(); });
        for (auto& line : media) {
            // "a=ssrc:<id> msid:<stream> <track>" loses its msid; other
            // ssrc attributes stay.
            if (line.starts_with("a=ssrc:") && line.find(" msid:") != std::string::npos)
                line.clear();
        }
        // split_sdp leaves no empty lines, so the ones removed here are those cleared in the loop
        // above; erasing them inside that loop would upset its iteration.
        std::erase_if(media, [](std::string const& line) { return line.empty(); });
        if (named || !media.front().starts_with("m=audio "))
            continue;
        named = true;
        // The new line goes right behind the section's mid, or to its end when it has none.
        auto mid = std::find_if(media.begin(), media.end(), [](auto const& line) { return attribute(line, "mid"); });
        media.insert(mid == media.end() ? media.end() : mid + 1, "a=msid:" + msid);
    }
    // Without an audio section there is nothing to name, and the removals made above are dropped
    // along with the split copy.
    if (!named)
        return std::string(sdp);
    std::erase_if(sections.session, [](std::string const& line) { return line.starts_with("a=msid-semantic:"); });
    sections.session.push_back("a=msid-semantic: WMS " + std::string(stream_id));
    return join_sdp(sections);
}

}
