#pragma once

// Native file dialogs through the desktop portal
// (org.freedesktop.portal.FileChooser). A dialog never blocks the caller:
// the request goes out on a thread of its own, "moravine-dialogs", which
// waits for the portal's Response signal and hands the outcome to the
// caller's callback on that thread. A portal that never answers only keeps
// that one request waiting.

#include "util/expected.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

enum class FileDialogKind {
    OpenOne,
    OpenMany,
    Save,
};

struct FileTypeFilter {
    std::string name;
    // Without the dot: "png".
    std::vector<std::string> extensions;
    friend bool operator==(FileTypeFilter const&, FileTypeFilter const&) = default;
};

struct FileDialogOptions {
    FileDialogKind kind { FileDialogKind::OpenOne };
    std::string title;
    std::optional<FileTypeFilter> filter;
    // The name proposed by a save dialog.
    std::string default_name;
    // The window the dialog belongs to, in the portal's form ("x11:1a00004"),
    // or empty when it is not known.
    std::string parent_window;
    friend bool operator==(FileDialogOptions const&, FileDialogOptions const&) = default;
};

// The chosen paths (none when the user cancelled), or why no dialog could
// be shown.
using FileDialogOutcome = util::Expected<std::vector<std::filesystem::path>, std::string>;
using FileDialogDone = std::function<void(FileDialogOutcome)>;

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Returns at once; `done` runs once on the dialog thread, unless the
    // chooser is destroyed first.
    virtual void show(FileDialogOptions options, FileDialogDone done) = 0;
};

// The portal's filter list for one filter: each extension as a glob, in
// lower and upper case ("*.png", "*.PNG"), since the portal's globs match
// case-sensitively.
std::vector<std::string> filter_globs(FileTypeFilter const& filter);

// The local path of a "file://" URI the portal answered with; none for any
// other scheme or a malformed URI.
std::optional<std::filesystem::path> path_of_file_uri(std::string const& uri);

// The object path of the portal's Request for a call made with `token` on a
// connection with the unique name `sender` (":1.42" gives "1_42").
std::string portal_request_path(std::string const& sender, std::string const& token);

// Connects to the session bus and starts the dialog thread. An error only
// when there is no session bus; a bus without a portal gives a chooser
// whose dialogs fail with the bus's reason.
util::Expected<std::unique_ptr<FileChooser>, std::string> portal_file_chooser();

}
