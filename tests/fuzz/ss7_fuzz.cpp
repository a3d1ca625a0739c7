// SS7 result CSV files (UTF-8 or CP932): the import's reading and list making, then the lists
// merged into a shown case and one case per joint made from them; the first of those cases go
// through the joint engine. A file gives cases whose numbers are finite and which calculate or
// give an input error, or the reader's message naming the file; never a crash or another
// exception.
#include <algorithm>

#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

constexpr size_t MAX_CALCULATED = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return read_ss7({fuzz::scratch_file("f.csv", data, size)}); });
    if (!read) return 0;
    const Ss7Read& r = *read;
    for (const auto& list : {r.lists.cols, r.lists.beams}) {
        FUZZ_CHECK(list.is_object());
        FUZZ_CHECK(fuzz::all_finite(list));
    }
    const ojson shown = new_case("SS7");
    const ListsStep ls = lists_step(r, shown);
    FUZZ_CHECK(fuzz::valid_utf8(ls.msg));
    const size_t njoints = joints(r.P).size();
    CasesStep cs;
    try {
        cs = cases_step(r, ls, {shown}, shown, true, njoints);
    } catch (const InputError& e) {
        fuzz::expect_clear(e);
        return 0;
    }
    FUZZ_CHECK(fuzz::valid_utf8(cs.msg));
    FUZZ_CHECK(cs.fresh.size() <= njoints);
    if (cs.fresh.empty()) FUZZ_CHECK(cs.shown == -1 && cs.merged.size() == 1);
    size_t calculated = 0;
    for (size_t i : cs.fresh) {
        FUZZ_CHECK(i < cs.merged.size());
        const ojson& c = cs.merged[i];
        FUZZ_CHECK(c.is_object());
        FUZZ_CHECK(fuzz::all_finite(c));
        if (calculated++ >= MAX_CALCULATED) continue;
        try {
            FUZZ_CHECK(fuzz::all_finite(to_json(calculate(c, 1.0))));
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
        }
    }
    return 0;
}
