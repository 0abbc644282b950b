#pragma once

// A non-owning reference to something callable, for callbacks that are
// called during one function call only (a list drawing its rows). Unlike
// std::function it never allocates, whatever the lambda captures; the
// callable must outlive the reference.

#include <memory>
#include <type_traits>
#include <utility>

namespace util {

template<typename Signature>
class FunctionRef;

template<typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template<typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept // NOLINT: converts like std::function does
        : m_object(const_cast<void*>(static_cast<void const*>(std::addressof(f))))
        , m_call([](void* object, Args... args) -> R {
            return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        })
    {
    }

    R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
    void* m_object;
    R (*m_call)(void*, Args...);
};

}
