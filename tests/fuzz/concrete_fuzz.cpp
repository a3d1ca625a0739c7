// std_concrete.json: every row read is a finite positive unit weight, modulus and deflection
// factor, and saving the table and reading it again gives it back.
#include "common/materials/conc_std.h"
#include "tests/fuzz/settings_fuzz.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_setting("std_concrete.json", data, size);
    conc_std::BEAM.reset_cache();
    const std::vector<conc_std::Row> rows = conc_std::BEAM.table();
    FUZZ_CHECK(rows.size() == conc_std::BEAM.default_rows().size());
    for (const auto& r : rows) {
        FUZZ_CHECK(std::isfinite(r.gamma) && r.gamma > 0);
        FUZZ_CHECK(std::isfinite(r.E) && r.E > 0);
        FUZZ_CHECK(std::isfinite(r.kdef) && r.kdef > 0);
    }
    FUZZ_CHECK(conc_std::BEAM.save(rows));
    conc_std::BEAM.reset_cache();
    FUZZ_CHECK(conc_std::BEAM.table() == rows);
    return 0;
}
