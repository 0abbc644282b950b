#pragma once

// A JSON number as the reader saw it. A number is an integer when it was
// written without fraction and exponent and fits a 64-bit signed or unsigned
// integer; minus zero and integers too long for 64 bits are floating-point
// numbers. Integer fields accept integers only, so the distinction is kept
// from the text all the way to the field reader.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace json {

class Number {
public:
    enum class Kind : std::uint8_t {
        Negative, // an integer below zero, held as int64
        Unsigned, // an integer zero or above, held as uint64
        Float,
    };

    constexpr Number() = default;

    static constexpr Number from_integer(std::int64_t value)
    {
        Number n;
        if (value < 0) {
            n.m_kind = Kind::Negative;
            n.m_signed = value;
        } else {
            n.m_kind = Kind::Unsigned;
            n.m_unsigned = static_cast<std::uint64_t>(value);
        }
        return n;
    }
    static constexpr Number from_unsigned(std::uint64_t value)
    {
        Number n;
        n.m_kind = Kind::Unsigned;
        n.m_unsigned = value;
        return n;
    }
    static constexpr Number from_float(double value)
    {
        Number n;
        n.m_kind = Kind::Float;
        n.m_float = value;
        return n;
    }

    constexpr Kind kind() const { return m_kind; }
    constexpr bool is_integer() const { return m_kind != Kind::Float; }
    constexpr bool is_float() const { return m_kind == Kind::Float; }

    // The integer as T when it is an integer within T's range; none for a
    // floating-point number or an integer out of range.
    template<typename T>
    constexpr std::optional<T> to_integer() const
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
        if (m_kind == Kind::Negative) {
            if constexpr (std::is_signed_v<T>) {
                if (m_signed >= static_cast<std::int64_t>(std::numeric_limits<T>::min()))
                    return static_cast<T>(m_signed);
            }
            return std::nullopt;
        }
        if (m_kind == Kind::Unsigned) {
            if (m_unsigned <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return static_cast<T>(m_unsigned);
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The value as a double, whatever its kind.
    constexpr double to_double() const
    {
        switch (m_kind) {
        case Kind::Negative:
            return static_cast<double>(m_signed);
        case Kind::Unsigned:
            return static_cast<double>(m_unsigned);
        case Kind::Float:
            return m_float;
        }
        return 0;
    }

    constexpr std::int64_t negative_value() const { return m_signed; }
    constexpr std::uint64_t unsigned_value() const { return m_unsigned; }
    constexpr double float_value() const { return m_float; }

    // "integer `5`" or "floating point `1.5`", as read errors name a number.
    std::string describe() const;

    // Appends the number as compact JSON: integers in decimal, floats in the
    // shortest form that reads back to the same double, always with a
    // fraction or an exponent. A non-finite float is written as null, since
    // JSON has no spelling for it.
    void append_json(std::string& out) const;

    friend constexpr bool operator==(Number const& a, Number const& b)
    {
        if (a.m_kind != b.m_kind)
            return false;
        switch (a.m_kind) {
        case Kind::Negative:
            return a.m_signed == b.m_signed;
        case Kind::Unsigned:
            return a.m_unsigned == b.m_unsigned;
        case Kind::Float:
            return a.m_float == b.m_float;
        }
        return false;
    }

private:
    Kind m_kind { Kind::Unsigned };
    union {
        std::int64_t m_signed;
        std::uint64_t m_unsigned { 0 };
        double m_float;
    };
};

// Appends the shortest decimal form of a finite double that reads back to
// the same value, always with a fraction or an exponent: 1.5, 100.0, -0.0,
// 1e-7, 1.5e300. Plain notation is used from 1e-5 up to below 1e16, exponent
// notation (no plus sign, no leading zeros) outside that range.
void append_float(std::string& out, double value);
std::string format_float(double value);

}
