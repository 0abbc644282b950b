#pragma once

// Values by a 64-bit hash in one open-addressed array, at most half full: a
// lookup is a probe into contiguous memory, and removing an entry leaves no
// holes in probe chains.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui {

template <class Value>
class HashSlots {
public:
    struct Slot {
        // 0 marks an empty slot; a hash of 0 is kept under 1.
        uint64_t hash { 0 };
        uint64_t last_used { 0 };
        Value value {};
    };

    // The value under `hash`, marked as used in `frame`; null if none.
    Value* find(uint64_t hash, uint64_t frame)
    {
        if (m_slots.empty())
            return nullptr;
        hash = stored(hash);
        size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            auto& slot = m_slots[i];
            if (slot.hash == 0)
                return nullptr;
            if (slot.hash == hash) {
                slot.last_used = frame;
                return &slot.value;
            }
        }
    }

    // Adds a value for a hash that is not in the table.
    void insert(uint64_t hash, Value value, uint64_t frame)
    {
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<Slot> grown(std::max<size_t>(64, m_slots.size() * 2));
            for (auto& slot : m_slots) {
                if (slot.hash != 0)
                    place(grown, std::move(slot));
            }
            m_slots = std::move(grown);
        }
        place(m_slots, { stored(hash), frame, std::move(value) });
        ++m_count;
    }

    // Removes the value under `hash`; false if there is none. The slot is
    // emptied by moving later entries of its probe chain back into it, so
    // no chain is broken and no array is made anew.
    bool erase(uint64_t hash)
    {
        if (m_slots.empty())
            return false;
        hash = stored(hash);
        size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (m_slots[i].hash == 0)
                return false;
            if (m_slots[i].hash == hash) {
                empty_slot(i);
                return true;
            }
        }
    }

    size_t size() const { return m_count; }

private:
    void empty_slot(size_t hole)
    {
        size_t mask = m_slots.size() - 1;
        m_slots[hole] = {};
        --m_count;
        for (size_t j = (hole + 1) & mask; m_slots[j].hash != 0; j = (j + 1) & mask) {
            size_t home = m_slots[j].hash & mask;
            // The entry may stay when its home lies cyclically in (hole, j].
            bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (stays)
                continue;
            m_slots[hole] = std::move(m_slots[j]);
            m_slots[j] = {};
            hole = j;
        }
    }

    static uint64_t stored(uint64_t hash) { return hash == 0 ? 1 : hash; }
    // Places an entry in `slots` (a power of two long, with room).
    static void place(std::vector<Slot>& slots, Slot slot)
    {
        size_t mask = slots.size() - 1;
        size_t i = slot.hash & mask;
        while (slots[i].hash != 0)
            i = (i + 1) & mask;
        slots[i] = std::move(slot);
    }

    std::vector<Slot> m_slots;
    size_t m_count { 0 };
};

}
