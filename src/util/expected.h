/*
 * Gives one name, Expected, to either the standard result type or a substitute, chosen by the
 * library's feature macro. In the substitute, a function fails by returning unexpected, whose
 * wrapped error a converting constructor copies or moves into the result. The caller tests
 * has_value() first, then reads the value or the error. Results without a value use the void
 * specialization, which stores a flag beside the error instead of a variant.
 */
#pragma once

// The result type of every fallible function: a value or an error.
//
// g++ 12 ships std::expected, but clang 14 (which builds the fuzz targets)
// cannot see it through libstdc++ 12. Where the standard one is missing, a
// small stand-in with the same surface takes its place, so the same code
// builds with both compilers.

#include <version>

#if defined(__cpp_lib_expected)
#    include <expected>
namespace util {
template<typename T, typename E>
using Expected = std::expected<T, E>;
using std::unexpected;
}
#else
#    include <cassert>
#    include <type_traits>
#    include <utility>
#    include <variant>

namespace util {

template<typename E>
class unexpected {
public:
    constexpr explicit unexpected(E const& e)
        : m_error(e)
    {
    }
    constexpr explicit unexpected(E&& e)
        : m_error(std::move(e))
    {
    }
    constexpr E& error() & { return m_error; }
    constexpr E const& error() const& { return m_error; }
    constexpr E&& error() && { return std::move(m_error); }

private:
    E m_error;
};

// Takes its argument by value so that arrays decay: unexpected("bad") becomes unexpected<char
// const*>, which the converting constructors below can turn into an Expected whose error is a
// std::string.
template<typename E>
unexpected(E) -> unexpected<E>;

// Alternative 0 is the value and 1 the error; access goes by index, so T and E may be the same
// type.
template<typename T, typename E>
class Expected {
public:
    using value_type = T;
    using error_type = E;

    constexpr Expected() requires std::is_default_constructible_v<T>
        : m_storage(std::in_place_index<0>)
    {
    }
    // Lets a function return a plain value. The constraints keep this greedy template from
    // capturing an Expected or an unexpected<E>, which must reach their own constructors.
    template<typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Expected>
                && !std::is_same_v<std::remove_cvref_t<U>, unexpected<E>>)
    constexpr Expected(U&& value)
        : m_storage(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    template<typename G>
    constexpr Expected(unexpected<G> const& u)
        : m_storage(std::in_place_index<1>, u.error())
    {
    }
    template<typename G>
    constexpr Expected(unexpected<G>&& u)
        : m_storage(std::in_place_index<1>, std::move(u.error()))
    {
    }

    constexpr bool has_value() const { return m_storage.index() == 0; }
    constexpr explicit operator bool() const { return has_value(); }

    // Throws std::bad_variant_access when an error is held; the * and -> operators go through here
    // and so check as well.
    constexpr T& value() & { return std::get<0>(m_storage); }
    constexpr T const& value() const& { return std::get<0>(m_storage); }
    constexpr T&& value() && { return std::get<0>(std::move(m_storage)); }
    constexpr T& operator*() & { return value(); }
    constexpr T const& operator*() const& { return value(); }
    constexpr T&& operator*() && { return std::move(*this).value(); }
    constexpr T* operator->() { return &value(); }
    constexpr T const* operator->() const { return &value(); }

    constexpr E& error() & { return std::get<1>(m_storage); }
    constexpr E const& error() const& { return std::get<1>(m_storage); }
    constexpr E&& error() && { return std::get<1>(std::move(m_storage)); }

    template<typename U>
    constexpr T value_or(U&& fallback) const&
    {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> m_storage;
};

// Success still holds a default-constructed error, so E needs a default constructor, and error()
// on success returns that object instead of throwing.
template<typename E>
class Expected<void, E> {
public:
    constexpr Expected() = default;
    template<typename G>
    constexpr Expected(unexpected<G> const& u)
        : m_error(u.error())
        , m_failed(true)
    {
    }
    template<typename G>
    constexpr Expected(unexpected<G>&& u)
        : m_error(std::move(u.error()))
        , m_failed(true)
    {
    }
    constexpr bool has_value() const { return !m_failed; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr void value() const { assert(has_value()); }
    constexpr E& error() & { return m_error; }
    constexpr E const& error() const& { return m_error; }
    constexpr E&& error() && { return std::move(m_error); }

private:
    E m_error {};
    bool m_failed { false };
};

}
#endif
