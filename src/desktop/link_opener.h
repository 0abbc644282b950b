#pragma once

// Opening a web address in the user's default browser. The address comes
// from messages and link previews, so it is outside input: it is handed to
// the opener as one element of an argument vector (no shell ever parses it),
// and only http and https addresses are passed on at all.

#include "util/expected.h"

#include <string>
#include <string_view>

namespace desktop {

// Why an address is not opened, or the system's error text. Empty on success.
util::Expected<void, std::string> check_web_address(std::string_view url);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Starts the opener for an address that passed check_web_address; does not
    // wait for the browser.
    virtual util::Expected<void, std::string> launch(std::string_view url) = 0;
};

// Starts the freedesktop opener program (found on PATH) with the address as
// its only argument. The child is reaped by a short-lived thread so that no
// zombie process stays behind.
class XdgLinkOpener final : public LinkOpener {
public:
    explicit XdgLinkOpener(std::string program = "xdg-open")
        : m_program(std::move(program))
    {
    }
    util::Expected<void, std::string> launch(std::string_view url) override;

private:
    std::string m_program;
};

// Checks the address and starts the opener; a refusal or a failure is logged
// as a warning "could not open {}: {}" and otherwise ignored.
void open_url(LinkOpener& opener, std::string_view url);

}
