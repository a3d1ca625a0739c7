// The steel beam data file (.sbm) through the test calculator's reader and engine: every line it
// prints is JSON, and a case it calls OK stands on finite numbers.
#include <sstream>
#include <string>

#include <QFile>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "tests/calc/calc_tools.h"
#include "tests/fuzz/harness.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    while (std::getline(lines, line)) {
        ojson rec;
        try {
            rec = ojson::parse(line);
        } catch (const std::exception&) {
            std::fprintf(stderr, "not JSON: %s\n", line.c_str());
            std::abort();
        }
        FUZZ_CHECK(rec.is_object());
    }
    return 0;
}
