// Replays the seed corpus of tests/fuzz/crane/ through the crane readers: every data file either
// reads into cases the window can hold or is refused with a message, and every registered
// sections file gives usable entries only. Each good file is also cut short and has bytes
// replaced at a spread of places; none of those variants may crash or read as something unusable.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QTemporaryDir>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tests/support/test_support.h"
#include "tools/crane/crane_case.h"
#include "tools/crane/crane_custom.h"
#include "tools/crane/crane_engine.h"
#include "tools/crane/crane_file.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

QString corpus(const char* sub) { return QDir(test::source_dir()).filePath(QStringLiteral("tests/fuzz/crane/") + sub); }

QStringList files_in(const char* sub) {
    const QDir d(corpus(sub));
    QStringList out;
    // The data files and section files only: expect.json beside them is the fixtures' table.
    for (const QString& f : d.entryList({"*.crn", "*.json"}, QDir::Files, QDir::Name))
        if (f != "expect.json") out << d.filePath(f);
    return out;
}

// The variants of a file: cut after every (size/24)-th byte, and single bytes replaced by
// characters that break JSON or numbers.
std::vector<QByteArray> variants(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    const qsizetype step = std::max<qsizetype>(1, bytes.size() / 24);
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        out.push_back(bytes.left(at));
        for (char c : {'"', '{', ']', '9', '-', 'x', '\0', char(0xFF)}) {
            QByteArray v = bytes;
            v[at] = c;
            out.push_back(v);
        }
    }
    return out;
}

// What the calculation will ask of a case: either values or an input error with its message.
void use_case(const ojson& c) {
    auto either = [](auto f) {
        try {
            f();
        } catch (const InputError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    };
    either([&] {
        for (const MemberProps& p : span_props(c)) {
            EXPECT_TRUE(std::isfinite(p.A) && p.A > 0 && std::isfinite(p.Ix) && p.Ix > 0 && std::isfinite(p.Iy) && p.Iy > 0) << p.label;
            EXPECT_TRUE(std::isfinite(p.w) && p.w > 0) << p.label;
        }
    });
    either([&] {
        const DeadLoads d = dead_loads(c);
        EXPECT_TRUE(std::isfinite(d.total_kN_m) && d.self_kN_m >= 0);
    });
    for (bool reverse : {false, true})
        for (const char* key : {"P", "Pw"})
            either([&] {
                for (const WheelAt& w : wheel_offsets(c, reverse, key)) EXPECT_TRUE(std::isfinite(w.d_m) && std::isfinite(w.load_kN));
            });
    const size_t spans = c["spans"].size();
    for (size_t i = 0; i < spans; ++i) EXPECT_FALSE(span_name(c, i).empty());
}

// A data file read into cases: they fit the form, write and read back unchanged.
void check_read(const crane_file::CrnData& d, QTemporaryDir& dir) {
    ASSERT_FALSE(d.cases.empty());
    for (const ojson& c : d.cases) {
        ASSERT_TRUE(c.is_object());
        ASSERT_TRUE(c["spans"].is_array());
        ASSERT_TRUE(c["wheels"].is_array());
        EXPECT_LE(c["spans"].size(), size_t(crane_file::MAX_SPANS));
        EXPECT_LE(c["wheels"].size(), size_t(crane_file::MAX_WHEELS));
        EXPECT_EQ(c["axes"].size(), c["spans"].size() + 1);
        use_case(c);
    }
    const QString p = dir.filePath("round.crn");
    crane_file::write_crn(p, d.cases, 1.0);
    const QByteArray first = test::read_bytes(p);
    EXPECT_EQ(crane_file::read_crn(p).cases, d.cases);
    crane_file::write_crn(p, crane_file::read_crn(p).cases, 1.0);
    EXPECT_EQ(test::read_bytes(p), first);
}

// Either cases or a message; any other outcome fails.
enum class Outcome { read, refused };
Outcome replay(const QString& path, QTemporaryDir& dir) {
    crane_file::CrnData d;
    try {
        d = crane_file::read_crn(path);
    } catch (const std::exception& e) {
        EXPECT_FALSE(std::string(e.what()).empty()) << path.toStdString();
        return Outcome::refused;
    }
    check_read(d, dir);
    return Outcome::read;
}

struct Corpus : ::testing::Test {
    test::TempSettings settings;
    QTemporaryDir dir;
    void SetUp() override { forget_custom(); }
};

TEST_F(Corpus, DataFilesReadOrAreRefused) {
    const QStringList files = files_in("crn");
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const bool good = QFileInfo(f).fileName().startsWith("good_");
        EXPECT_EQ(replay(f, dir), good ? Outcome::read : Outcome::refused);
    }
}

// Every case that reads also calculates: figures that are numbers, or an input error with its
// message (never a crash, a hang or a silent OK on figures that are not numbers).
TEST_F(Corpus, CasesThatReadCalculateOrGiveTheirMessage) {
    size_t calculated = 0, refused = 0;
    for (const QString& f : files_in("crn")) {
        if (!QFileInfo(f).fileName().startsWith("good_")) continue;
        for (const ojson& c : crane_file::read_crn(f).cases) {
            SCOPED_TRACE(f.toStdString() + " " + c["title"].dump());
            try {
                const CraneResultPtr R = calculate(c);
                ASSERT_EQ(R->spans.size(), c["spans"].size());
                for (const SpanResult& s : R->spans) {
                    for (double v : {s.Mmax, s.Mmin, s.Qmax, s.D, s.Dc, s.Qy, s.Dy, s.r_tau_x, s.allow.fb})
                        EXPECT_TRUE(std::isfinite(v));
                    for (const auto& [opt, k] : s.chk) EXPECT_TRUE(std::isfinite(k.r) && std::isfinite(k.r_tau_y));
                }
                ++calculated;
            } catch (const InputError& e) {
                EXPECT_FALSE(std::string(e.what()).empty());
                ++refused;
            }
        }
    }
    EXPECT_GT(calculated, 0u);
    EXPECT_GT(refused, 0u);
}

TEST_F(Corpus, DamagedDataFilesNeverCrash) {
    size_t tried = 0;
    for (const QString& f : files_in("crn")) {
        if (!QFileInfo(f).fileName().startsWith("good_")) continue;
        for (const QByteArray& v : variants(test::read_bytes(f))) {
            SCOPED_TRACE(f.toStdString() + " variant " + std::to_string(tried));
            const QString p = dir.filePath("variant.crn");
            ASSERT_TRUE(test::write_bytes(p, v));
            replay(p, dir);
            ++tried;
        }
    }
    EXPECT_GT(tried, 0u);
}

// The usable entries only: H or I with at least their number of finite dimensions; their
// records are either sections or refused with the member's message.
void check_sections(const std::vector<Member>& ms) {
    for (const Member& m : ms) {
        ASSERT_TRUE(m.type == "H" || m.type == "I");
        ASSERT_GE(m.dims.size(), dim_count(m.type));
        for (double v : m.dims) ASSERT_TRUE(std::isfinite(v));
        try {
            const MemberProps p = props(m);
            EXPECT_TRUE(std::isfinite(p.A) && p.A > 0 && std::isfinite(p.Ix) && p.Ix > 0 && std::isfinite(p.Iy) && p.Iy > 0);
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), "部材 " + label(m.type, m.dims) + " の寸法を確認してください");
        }
    }
}

TEST_F(Corpus, RegisteredSectionFilesKeepTheirUsableEntries) {
    const QStringList files = files_in("sections");
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        // keep<N>_…: the number of usable entries.
        const QString name = QFileInfo(f).fileName();
        ASSERT_TRUE(name.startsWith("keep"));
        const int expected = name.mid(4, name.indexOf('_') - 4).toInt();
        const auto ms = read_custom_file(f);
        EXPECT_EQ(int(ms.size()), expected);
        check_sections(ms);
        // Through the process's list too, and a registration keeps them.
        ASSERT_TRUE(test::write_bytes(custom_path(), test::read_bytes(f)));
        forget_custom();
        EXPECT_EQ(custom_list(), ms);
        ASSERT_TRUE(register_custom({"H", {1234, 321, 12, 21, 0}}));
        EXPECT_EQ(custom_list().size(), ms.size() + 1);
        EXPECT_EQ(read_custom_file(custom_path()), custom_list());
    }
}

TEST_F(Corpus, DamagedSectionFilesNeverCrash) {
    for (const QString& f : files_in("sections"))
        for (const QByteArray& v : variants(test::read_bytes(f))) {
            const QString p = dir.filePath("variant.json");
            ASSERT_TRUE(test::write_bytes(p, v));
            check_sections(read_custom_file(p));
        }
}

}  // namespace
