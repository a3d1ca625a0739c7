#pragma once
// Several members of one record looked up in a single pass over it. A reader that takes a dozen
// values from a record (an engine reading a case into its typed input) would otherwise search the
// whole record once per key, comparing every key it passes.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/data_file.h"

namespace torvi {

// The place a member's value goes: left nullptr when the record does not hold the key.
struct MemberSlot {
    std::string_view key;
    const ojson** value;
};

// Fills every wanted slot with the value of its key in obj (nullptr when obj holds no such key or
// is no record). The first member of a key is taken, as ojson::find takes it.
inline void find_members(const ojson& obj, std::initializer_list<MemberSlot> wanted) {
    for (const MemberSlot& s : wanted) *s.value = nullptr;
    if (!obj.is_object()) return;
    size_t left = wanted.size();
    for (const auto& [key, value] : obj.get_ref<const ojson::object_t&>()) {
        for (const MemberSlot& s : wanted) {
            if (*s.value || key.size() != s.key.size() || key[0] != s.key[0] ||
                std::memcmp(key.data(), s.key.data(), key.size()) != 0)
                continue;
            *s.value = &value;
            --left;
            break;
        }
        if (left == 0) return;
    }
}

}  // namespace torvi
