/*
 * Walks a media type once from left to right, with a cursor that only moves forward, and stops at
 * the first character that does not fit. The cursor is left standing on that character, which is
 * how the error text can name it and its position. Blanks are accepted around a semicolon and at
 * the end, but not beside the slash or the equals sign.
 */
#include "net/rest/media_type.h"

#include <fmt/format.h>

#include <string_view>

namespace net {

namespace {

// The separators (slash, semicolon, equals sign, quote, blank) are not token characters, so a
// token ends by itself where the next part begins.
bool is_token_char(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Holds a view, so the text must outlive it. Call peek only when done() is false; it does not
// check.
class Cursor {
public:
    explicit Cursor(std::string_view text)
        : m_text(text)
    {
    }

    bool done() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }
    void skip() { ++m_at; }
    void skip_blanks()
    {
        while (!done() && is_blank(peek()))
            ++m_at;
    }
    // May come back empty, with the cursor unmoved; callers take that as a missing part.
    std::string_view token()
    {
        auto start = m_at;
        while (!done() && is_token_char(peek()))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }
    std::size_t position() const { return m_at; }

private:
    std::string_view m_text;
    std::size_t m_at { 0 };
};

// Positions count from 0: "text plain" gives "' ' at position 4 is not allowed where a slash
// belongs". Bytes outside printable ASCII are shown in hex.
std::string unexpected_at(Cursor const& cursor, std::string_view what)
{
    if (cursor.done())
        return fmt::format("{} is missing at the end", what);
    auto c = static_cast<unsigned char>(cursor.peek());
    if (c < 0x20 || c >= 0x7F)
        return fmt::format("byte 0x{:02x} at position {} is not allowed", c, cursor.position());
    return fmt::format("'{}' at position {} is not allowed where {} belongs", cursor.peek(), cursor.position(), what);
}

// Starts on the opening quote and, on success, ends just past the closing one.
util::Expected<void, std::string> check_quoted(Cursor& cursor)
{
    cursor.skip();
    while (!cursor.done()) {
        auto c = static_cast<unsigned char>(cursor.peek());
        if (c == '"') {
            cursor.skip();
            return {};
        }
        // An escaped quote does not close the value, but the escaped character must still pass the
        // control character test below.
        if (c == '\\') {
            cursor.skip();
            if (cursor.done())
                break;
            c = static_cast<unsigned char>(cursor.peek());
        }
        // Refusing line breaks keeps the value on one header line.
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return util::unexpected(unexpected_at(cursor, "a quoted value"));
        cursor.skip();
    }
    return util::unexpected(std::string("a quoted value is not closed"));
}

}

util::Expected<void, std::string> check_media_type(std::string_view text)
{
    Cursor cursor(text);
    if (cursor.token().empty())
        return util::unexpected(unexpected_at(cursor, "the type"));
    if (cursor.done() || cursor.peek() != '/')
        return util::unexpected(unexpected_at(cursor, "a slash"));
    cursor.skip();
    if (cursor.token().empty())
        return util::unexpected(unexpected_at(cursor, "the subtype"));
    // Each turn takes one parameter. "text/plain;" fails, because a name must follow the
    // semicolon.
    for (;;) {
        cursor.skip_blanks();
        if (cursor.done())
            return {};
        if (cursor.peek() != ';')
            return util::unexpected(unexpected_at(cursor, "a semicolon"));
        cursor.skip();
        cursor.skip_blanks();
        if (cursor.token().empty())
            return util::unexpected(unexpected_at(cursor, "a parameter name"));
        if (cursor.done() || cursor.peek() != '=')
            return util::unexpected(unexpected_at(cursor, "an equals sign"));
        cursor.skip();
        // An empty value is accepted only in quotes.
        if (!cursor.done() && cursor.peek() == '"') {
            if (auto quoted = check_quoted(cursor); !quoted)
                return quoted;
        } else if (cursor.token().empty()) {
            return util::unexpected(unexpected_at(cursor, "a parameter value"));
        }
    }
}

}
