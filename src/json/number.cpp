/*
 * Turns numbers into text for compact JSON and for error messages. Integers are printed directly,
 * while floats share append_float, which takes the shortest digits from to_chars and places the
 * decimal point itself. Infinity and NaN become words there, so append_json has to catch them
 * earlier.
 */
#include "json/number.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace json {

std::string Number::describe() const
{
    switch (m_kind) {
    case Kind::Negative:
        return fmt::format("integer `{}`", m_signed);
    case Kind::Unsigned:
        return fmt::format("integer `{}`", m_unsigned);
    case Kind::Float:
        break;
    }
    std::string out = "floating point `";
    append_float(out, m_float);
    out += '`';
    return out;
}

void Number::append_json(std::string& out) const
{
    // The longest 64-bit integers, such as -9223372036854775808, take 20 characters, so to_chars
    // cannot run out of room.
    char buffer[24];
    switch (m_kind) {
    case Kind::Negative: {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, m_signed);
        out.append(buffer, result.ptr);
        return;
    }
    case Kind::Unsigned: {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, m_unsigned);
        out.append(buffer, result.ptr);
        return;
    }
    case Kind::Float:
        if (!std::isfinite(m_float)) {
            out += "null";
            return;
        }
        append_float(out, m_float);
        return;
    }
}

void append_float(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The scientific form of to_chars gives the shortest digits that read
    // back to the same double; the layout is then chosen here so that it
    // does not depend on which of fixed or scientific happens to be shorter.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // The text now looks like "1.2345e+02": the part before the e gives the digits 12345 and the
    // rest the exponent 2. The copy into a std::string supplies the terminating zero that atoi
    // needs.
    auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string digits;
    digits.reserve(mantissa.size());
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    if (negative)
        out += '-';

    // Tested after the sign is written, so minus zero comes out as "-0.0".
    if (value == 0) {
        out += "0.0";
        return;
    }
    if (exponent >= -5 && exponent < 16) {
        int point = exponent + 1; // digits before the decimal point
        // Three layouts by where the point falls. 1.5e-5 has point -4 and gives "0." + "0000" +
        // "15"; 150 has digits 15 and point 3, so one zero is padded to give "150.0"; 123.45 has
        // point 3 inside its digits and is split there.
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            out += digits;
            out.append(static_cast<std::size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            out.append(digits, 0, static_cast<std::size_t>(point));
            out += '.';
            out.append(digits, static_cast<std::size_t>(point));
        }
        return;
    }
    // One digit stands before the point, and a lone digit gets no fraction: 1e-7, but 1.5e300.
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exponent);
}

std::string format_float(double value)
{
    std::string out;
    append_float(out, value);
    return out;
}

}
