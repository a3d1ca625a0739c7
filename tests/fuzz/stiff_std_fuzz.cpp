// std_concrete_stiff.json, the stiffness tool's standard table: every row of the default kinds
// and strengths with a finite positive γc and E, ν within 0 ≤ ν < 0.5 and κ above 0, and saving
// the table and reading it again gives it back.
#include "tests/fuzz/settings_fuzz.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_setting("std_concrete_stiff.json", data, size);
    std_reset();
    const StdTable t = *std_table();
    const StdTable defaults = std_defaults();
    FUZZ_CHECK(t.rows.size() == defaults.rows.size());
    for (size_t i = 0; i < t.rows.size(); ++i) {
        FUZZ_CHECK(t.rows[i].kind == defaults.rows[i].kind && t.rows[i].Fc == defaults.rows[i].Fc);
        FUZZ_CHECK(std::isfinite(t.rows[i].gamma) && t.rows[i].gamma > 0);
        FUZZ_CHECK(std::isfinite(t.rows[i].E) && t.rows[i].E > 0);
    }
    FUZZ_CHECK(t.nu >= 0 && t.nu < 0.5);
    FUZZ_CHECK(std::isfinite(t.kappa) && t.kappa > 0);
    FUZZ_CHECK(std_save(t));
    std_reset();
    FUZZ_CHECK(*std_table() == t);
    std_reset();
    return 0;
}
