#pragma once

// A real owner of the X11 CLIPBOARD selection for tests under Xvfb: it
// offers a few targets with their bytes and answers conversions the way a
// desktop program does, in INCR chunks for large ones.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct SelectionOffer {
    std::string target;
    std::string bytes;
};

class X11SelectionOwner {
public:
    // Owns the selection once this returns; null without an X server.
    static std::unique_ptr<X11SelectionOwner> start(std::vector<SelectionOffer> offers, std::size_t chunk = 64 * 1024);
    virtual ~X11SelectionOwner() = default;
    // Conversions answered so far, TARGETS included.
    virtual int answered() const = 0;
};

}
