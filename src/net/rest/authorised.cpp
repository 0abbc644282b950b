#include "net/rest/authorised.h"

#include "net/rest_helpers.h"

namespace net {

HttpRequest authorised(RestContext const& context, HttpMethod method, std::string_view path)
{
    return HttpRequest::make(method, context.url(path)).with_bearer(context.credentials());
}

HttpRequest authorised_json(RestContext const& context, HttpMethod method, std::string_view path, json::JsonValue body)
{
    return authorised(context, method, path).with_json(json_body(std::move(body)));
}

}
