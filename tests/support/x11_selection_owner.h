#pragma once

// A real owner of the X11 CLIPBOARD selection for tests under Xvfb: it
// offers a few targets with their bytes and answers conversions the way a
// desktop program does, in INCR chunks for large ones. It can also behave
// the way a broken or dying program does.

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

enum class OwnerConduct {
    // Answers every conversion as asked.
    answers,
    // Lists, besides its targets, atoms the X server does not know.
    lists_unknown_atoms,
    // Answers a conversion to an offered target with a property of type
    // INTEGER.
    answers_wrong_type,
    // Destroys its window once the requestor has taken the first INCR
    // chunk, and stays connected.
    destroys_window_mid_transfer,
    // Ends its connection when asked for anything but TARGETS, without
    // answering.
    dies_when_asked,
};

struct SelectionOwnerOptions {
    // Larger answers go in INCR chunks of this size.
    std::size_t chunk { 64 * 1024 };
    OwnerConduct conduct { OwnerConduct::answers };
};

class X11SelectionOwner {
public:
    // Owns the selection once this returns; null without an X server. A
    // requestor that is gone before its answer is written ends nothing.
    static std::unique_ptr<X11SelectionOwner> start(std::vector<SelectionOffer> offers,
        SelectionOwnerOptions options = {});
    virtual ~X11SelectionOwner() = default;
    // Conversions handled so far, TARGETS included, answered or not.
    virtual int answered() const = 0;
    // X errors its answers met (a requestor's window that was gone).
    virtual int errors() const = 0;
};

}
