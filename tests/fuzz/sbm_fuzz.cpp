// The steel beam data file (.sbm): the window's reader, a write-back that must read back and
// write again byte for byte, the report of what was read (one heading per case, a failing case
// as its error line), and the test calculator on the same bytes: every line it prints is JSON,
// and a file the reader refuses gives the calculator's error line, never a case.
#include <sstream>
#include <string>

#include <QFile>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "tests/calc/calc_tools.h"
#include "tests/fuzz/harness.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/sbeam/sbeam_report.h"

using namespace torvi;

namespace {

std::string written(const sbeam_file::SbmData& f) {
    return dump_json(sbeam_file::sbm_envelope(f.cases, f.floor_loads, f.std_joint.value_or(sbeam::std_defaults()),
                                              f.judge_limit.value_or(1.0), f.fb_mode),
                     1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool refused = false;
    try {
        const sbeam_file::SbmData f = sbeam_file::parse_sbm(parse_json_bytes(fuzz::bytes_of(data, size)));
        FUZZ_CHECK(!f.cases.empty());
        for (const ojson& c : f.cases) FUZZ_CHECK(c["spans"].size() <= size_t(sbeam_file::MAX_SPANS));
        FUZZ_CHECK(!f.judge_limit || (std::isfinite(*f.judge_limit) && *f.judge_limit > 0));
        FUZZ_CHECK(fuzz::all_finite(f.floor_loads));
        const std::string once = written(f);
        FUZZ_CHECK(written(fuzz::read_back(
                       [&] { return sbeam_file::parse_sbm(parse_json_bytes(QByteArray::fromStdString(once))); })) == once);
        judge::reset();
        fb_c::reset();
        const QString report = sbeam_report::build_report_html(f.cases);
        FUZZ_CHECK(size_t(report.count(QStringLiteral("<h2>"))) == f.cases.size());
        FUZZ_CHECK(size_t(report.count(QStringLiteral("<div class=\"case\">")) +
                          report.count(QStringLiteral("</h2><p>入力エラー："))) == f.cases.size());
    } catch (const std::exception& e) {
        fuzz::expect_clear(e);
        refused = true;
    }

    const QString path = fuzz::scratch().filePath("case.sbm");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    judge::reset();
    fb_c::reset();
    std::ostringstream out;
    calc::run_sbeam(path, calc::Options{}, out);
    std::istringstream lines(out.str());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ojson rec;
        try {
            rec = ojson::parse(line);
        } catch (const std::exception&) {
            std::fprintf(stderr, "not JSON: %s\n", line.c_str());
            std::abort();
        }
        FUZZ_CHECK(rec.is_object());
        if (refused) FUZZ_CHECK(rec.contains("error") && !rec.contains("title"));
        ++n;
    }
    FUZZ_CHECK(!refused || n == 1);
    return 0;
}
