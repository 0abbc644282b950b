#pragma once

// Typed values kept per widget id from one frame to the next. A key is the
// id together with the value's type: one id can hold one value per type, and
// a value read with another type than it was stored with reads as absent.
// Values live until they are replaced or removed or the context ends.

#include "ui/core/id.h"

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace ui {

class Memory {
public:
    template<typename T>
    std::optional<T> get_temp(Id id) const
    {
        if (auto const* v = find<T>(id))
            return *v;
        return std::nullopt;
    }
    template<typename T>
    T const* find(Id id) const
    {
        auto it = m_values.find(Key { id, std::type_index(typeid(T)) });
        if (it == m_values.end())
            return nullptr;
        return &static_cast<Boxed<T> const&>(*it->second).value;
    }
    template<typename T>
    T* find_mut(Id id)
    {
        return const_cast<T*>(std::as_const(*this).find<T>(id));
    }
    template<typename T>
    void insert_temp(Id id, T value)
    {
        Key key { id, std::type_index(typeid(T)) };
        auto it = m_values.find(key);
        if (it != m_values.end())
            static_cast<Boxed<T>&>(*it->second).value = std::move(value);
        else
            m_values.emplace(key, std::make_unique<Boxed<T>>(std::move(value)));
    }
    template<typename T>
    T& get_or_insert(Id id, T fallback = T {})
    {
        if (auto* v = find_mut<T>(id))
            return *v;
        auto box = std::make_unique<Boxed<T>>(std::move(fallback));
        T& ref = box->value;
        m_values.emplace(Key { id, std::type_index(typeid(T)) }, std::move(box));
        return ref;
    }
    template<typename T>
    std::optional<T> remove(Id id)
    {
        auto it = m_values.find(Key { id, std::type_index(typeid(T)) });
        if (it == m_values.end())
            return std::nullopt;
        T value = std::move(static_cast<Boxed<T>&>(*it->second).value);
        m_values.erase(it);
        return value;
    }
    size_t size() const { return m_values.size(); }
    void clear() { m_values.clear(); }

private:
    struct Key {
        Id id;
        std::type_index type;
        bool operator==(Key const&) const = default;
    };
    struct KeyHash {
        size_t operator()(Key const& k) const { return static_cast<size_t>(k.id.value() ^ (k.type.hash_code() * 0x9E3779B97F4A7C15ull)); }
    };
    struct Box {
        virtual ~Box() = default;
    };
    template<typename T>
    struct Boxed final : Box {
        explicit Boxed(T v)
            : value(std::move(v))
        {
        }
        T value;
    };

    std::unordered_map<Key, std::unique_ptr<Box>, KeyHash> m_values;
};

}
