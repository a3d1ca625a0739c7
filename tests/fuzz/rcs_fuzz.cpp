// The slab data file (.rcs): the window's reader and a write-back that reads back and writes
// again byte for byte; then, with the file's judgement limit, every case through the engine, the
// 計算過程 text and message lines, and the report (one block per case, a failing case as its
// error line). A case gives finite figures whose overall verdict agrees with its checks, or an
// input error with a message.
#include <algorithm>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_report.h"
#include "tools/slab/slab_results.h"

using namespace torvi;

namespace {

std::string written(const slab_file::RcsData& d) {
    return dump_json(slab_file::rcs_envelope(d.cases, d.rebar_table, 1.0), slab_file::INDENT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return slab_file::parse_rcs(parse_json_bytes(fuzz::bytes_of(data, size))); });
    if (!read) return 0;
    const slab_file::RcsData& d = *read;
    FUZZ_CHECK(!d.cases.empty());
    const std::string once = written(d);
    FUZZ_CHECK(written(fuzz::read_back([&] { return slab_file::parse_rcs(parse_json_bytes(QByteArray::fromStdString(once))); })) ==
               once);
    for (const QString& line : slab_file::old_grade_lines(d.cases, d.rebar_table)) FUZZ_CHECK(!line.isEmpty());

    judge::reset();
    judge::from_data(ojson{{"judge_limit", d.judge_limit}});
    size_t failed = 0;
    for (const slab::SlabInput& c : d.cases) {
        try {
            const slab::SlabResult R = slab::calculate(c);
            FUZZ_CHECK(fuzz::all_finite(slab::to_json(R)));
            bool every = true;
            for (const auto& [label, ok] : R.checks) every = every && ok;
            FUZZ_CHECK(R.all_ok == every);
            FUZZ_CHECK(!slab::detail_text(c, R).isEmpty());
            const auto lines = slab::info_lines(R);
            FUZZ_CHECK(!lines.empty());
            if (!R.all_ok)
                FUZZ_CHECK(std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.second == "ng"; }));
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            ++failed;
        }
    }
    const QString report = slab::build_report(d.cases);
    FUZZ_CHECK(size_t(report.count(QStringLiteral("<div class=\"blk\">"))) == d.cases.size());
    FUZZ_CHECK(size_t(report.count(QStringLiteral("<p>入力エラー："))) == failed);
    judge::reset();
    return 0;
}
