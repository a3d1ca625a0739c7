// crane_sections.json, the sections registered on this PC: only usable entries are read (H or I
// with finite dimensions, as many as the type has), each gives section properties or the
// member's message, and a registration writes a file that reads back as the process's list.
#include <algorithm>

#include "core/input_error.h"
#include "tests/fuzz/settings_fuzz.h"
#include "tools/crane/crane_custom.h"

using namespace torvi;
using namespace torvi::crane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_setting("crane_sections.json", data, size);
    forget_custom();
    const std::vector<Member> read = custom_list();
    for (const Member& m : read) {
        FUZZ_CHECK(m.type == "H" || m.type == "I");
        FUZZ_CHECK(m.dims.size() >= dim_count(m.type));
        for (double v : m.dims) FUZZ_CHECK(std::isfinite(v));
        try {
            const MemberProps p = props(m);
            FUZZ_CHECK(std::isfinite(p.A) && p.A > 0 && std::isfinite(p.Ix) && p.Ix > 0 && std::isfinite(p.Iy) &&
                       p.Iy > 0 && std::isfinite(p.w) && p.w > 0);
        } catch (const InputError& e) {
            FUZZ_CHECK(std::string(e.what()) == "部材 " + label(m.type, m.dims) + " の寸法を確認してください");
        }
    }
    const Member added{"H", {1234, 321, 12, 21, 0}};
    const std::string added_label = label(added.type, added.dims);
    const bool held = std::any_of(read.begin(), read.end(), [&](const Member& m) { return label(m.type, m.dims) == added_label; });
    FUZZ_CHECK(register_custom(added));
    FUZZ_CHECK(custom_list().size() == read.size() + (held ? 0 : 1));
    FUZZ_CHECK(read_custom_file(custom_path()) == custom_list());
    return 0;
}
