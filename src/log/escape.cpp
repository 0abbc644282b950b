/*
 * Makes text fit on a single log line by decoding it one UTF-8 sequence at a time and appending
 * each as it is or as an escape. The result is meant for reading, not for decoding back: a
 * backslash in the input is copied unchanged.
 */
#include "log/escape.h"

#include "util/utf8.h"

#include <fmt/format.h>

namespace logging {

std::string escape_controls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto sequence = util::read_utf8_sequence(text);
        if (sequence.fault != util::Utf8Fault::None) {
            // One byte at a time, so that the bytes after a broken lead are
            // looked at again on their own.
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        auto code_point = sequence.code_point;
        if (code_point == '\n')
            out += "\\n";
        else if (code_point == '\r')
            out += "\\r";
        else if (code_point == '\t')
            out += "\\t";
        else if (code_point < 0x20 || code_point == 0x7F)
            out += fmt::format("\\x{:02X}", static_cast<unsigned>(code_point));
        else if (code_point >= 0x80 && code_point <= 0x9F)
            out += fmt::format("\\u{{{:02X}}}", static_cast<unsigned>(code_point));
        else
            out.append(text.substr(0, sequence.length));
        text.remove_prefix(sequence.length);
    }
    return out;
}

}
