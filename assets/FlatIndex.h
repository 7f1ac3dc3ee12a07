// An open-addressing index from string keys to 32-bit positions in a list that the caller owns.
// The keys are copied into one arena and each slot holds the key's hash, place and length, so a
// key is hashed once per insert or lookup and a lookup touches one slot and one key.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/HugePages.h"

namespace LumoAsset {

class FlatIndex {
public:
    static constexpr uint32_t npos = UINT32_MAX;

    static uint32_t Hash(std::string_view s) {
        const uint64_t h = std::hash<std::string_view>()(s);
        return uint32_t(h ^ (h >> 32));
    }

    // The position of `key`, or npos. `hash` is Hash(key), for a caller that has it already.
    uint32_t Find(std::string_view key) const { return Find(key, Hash(key)); }
    uint32_t Find(std::string_view key, uint32_t hash) const {
        if (count_ == 0) return npos;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.pos == npos) return npos;
            if (s.hash == hash && Equal(s, key)) return s.pos;
        }
    }

    // Records key -> pos unless the key is present; answers the key's position afterwards.
    uint32_t Insert(std::string_view key, uint32_t pos) { return Insert(key, Hash(key), pos); }
    uint32_t Insert(std::string_view key, uint32_t hash, uint32_t pos) {
        if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.pos == npos) {
                s = Slot{hash, pos, uint64_t(keys_.size()), uint32_t(key.size())};
                if (keys_.size() + key.size() > keys_.capacity()) ReserveKeys(2 * (keys_.size() + key.size()));
                keys_.insert(keys_.end(), key.begin(), key.end());
                ++count_;
                return pos;
            }
            if (s.hash == hash && Equal(s, key)) return s.pos;
        }
    }

    // Starts loading the slot of `hash`, for a caller that enters many keys in a row.
    void Prefetch(uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }

    // Room for n keys of `keyBytes` bytes in all.
    void Reserve(size_t n, size_t keyBytes = 0) {
        if (n * 2 > slots_.size()) Grow(n);
        if (keyBytes > keys_.capacity()) ReserveKeys(keyBytes);
    }
    void Clear() {
        slots_.clear();
        keys_.clear();
        mask_ = 0;
        count_ = 0;
    }
    size_t size() const { return count_; }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t pos = npos;
        uint64_t key : 40 = 0;  // place in keys_
        uint64_t length : 24 = 0;  // keys are at most 16 MiB
    };

    bool Equal(const Slot& s, std::string_view key) const {
        return s.length == key.size() && (key.empty() || std::memcmp(keys_.data() + s.key, key.data(), key.size()) == 0);
    }

    // Large tables are walked at random: they ask for huge pages.
    void ReserveKeys(size_t bytes) {
        keys_.reserve(bytes);
        Engine::AdviseHugePages(keys_.data(), keys_.capacity());
    }

    // At most half full, so probes stay short.
    void Grow(size_t n) {
        size_t cap = 16;
        while (cap < n * 2) cap *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.reserve(cap);
        Engine::AdviseHugePages(slots_.data(), cap * sizeof(Slot));
        slots_.assign(cap, Slot{});
        mask_ = cap - 1;
        for (const Slot& s : old) {
            if (s.pos == npos) continue;
            size_t i = s.hash & mask_;
            while (slots_[i].pos != npos) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::vector<char> keys_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace LumoAsset
