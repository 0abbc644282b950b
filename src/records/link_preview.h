#pragma once

// The preview of a web link and the reply that carries it.

#include "records/reader.h"

#include <optional>
#include <string>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct LinkPreview;
struct LinkPreviewAnswer;
}

namespace json {

template<>
struct Codec<records::LinkPreview> : records::TextPath<records::LinkPreview> { };
template<>
struct Codec<records::LinkPreviewAnswer> : records::TextPath<records::LinkPreviewAnswer> { };

}

namespace records {

struct LinkPreview {
    std::string url;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> site;
    // An absolute web address or a path under the service's address; an
    // empty text counts as no picture.
    std::optional<std::string> image;

    static Result<LinkPreview> from_json_text(std::string_view text) { return json::read_text<LinkPreview>(text); }

    friend bool operator==(LinkPreview const&, LinkPreview const&) = default;
};

constexpr auto json_fields(json::Tag<LinkPreview>)
{
    return json::record("LinkPreview",
        json::required("url", &LinkPreview::url),
        json::required("title", &LinkPreview::title),
        json::field("description", &LinkPreview::description),
        json::field("site", &LinkPreview::site),
        json::field("image", &LinkPreview::image));
}

// The reply to a link-preview request. `preview` is only to be used when
// `ok` is true.
struct LinkPreviewAnswer {
    bool ok { false };
    std::optional<LinkPreview> preview;

    static Result<LinkPreviewAnswer> from_json_text(std::string_view text) { return json::read_text<LinkPreviewAnswer>(text); }

    friend bool operator==(LinkPreviewAnswer const&, LinkPreviewAnswer const&) = default;
};

constexpr auto json_fields(json::Tag<LinkPreviewAnswer>)
{
    return json::record("Answer",
        json::field("ok", &LinkPreviewAnswer::ok),
        json::field("preview", &LinkPreviewAnswer::preview));
}

}
