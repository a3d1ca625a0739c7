// The whole SS7 import of a generated building: 20 levels on 12 × 12 axes (2,880 joints) with
// node coordinates and both joint-result sections, so that every joint runs its trial
// calculations (the slab attachment from the guarantee Tu, the first-stage slab vote).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// Every table below loops over these two counts, so the sections name the same levels and axes and
// can be matched with one another. Changing either one rescales the whole building.
constexpr int kLevels = 20, kAxes = 12;

// Empty cells still get their comma, so a value set by index keeps its column: three empty cells
// give ",,". Rows end in CRLF.
std::string line(const std::vector<std::string>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) s += ',';
        s += cells[i];
    }
    return s + "\r\n";
}

// Levels count downwards from the roof: 0 is RFL, 1 is 19FL and 19 is 1FL.
std::string level(int i) { return i == 0 ? "RFL" : std::to_string(kLevels - i) + "FL"; }
// storey(0) is 19F, between RFL and 19FL. The index may go up to kLevels - 2, which gives 1F; one
// more would give 0F.
std::string storey(int i) { return std::to_string(kLevels - 1 - i) + "F"; }  // the storey below level i
std::string ax(char c, int i) { return std::string(1, c) + std::to_string(i + 1); }
// 0 on the two outermost axes and 1 on those between; the member marks are numbered from it.
int kind(int i) { return i == 0 || i == kAxes - 1 ? 0 : 1; }

// Builds the file as one string. Each section is a name row, in some cases header rows, then
// <data>, its records and a blank line.
std::string building() {
    std::string s;
    s += line({"name=梁部材断面情報"}) + line({"階", "打増し寸法"}) + line({"<data>"});
    // One section row for the beam between axes a1 and a2 of frame fr. Cells not set here stay
    // empty.
    auto sec = [&](const std::string& lv, const std::string& fr, const std::string& a1, const std::string& a2,
                   const std::string& mark) {
        std::vector<std::string> c(50);
        c[0] = lv, c[1] = fr, c[2] = a1, c[3] = a2, c[4] = mark, c[5] = "450×800", c[12] = "Fc30";
        // Three bar blocks of six cells each, starting 12 columns apart; the last fills cells 38
        // to 43 of the 50.
        for (size_t at : {14u, 26u, 38u})
            c[at] = "4/2-D29", c[at + 1] = "4-D29", c[at + 2] = "SD390", c[at + 3] = "SD390", c[at + 4] = "100",
            c[at + 5] = "100";
        s += line(c);
    };
    // 12 axes give 11 spans per frame, hence a + 1 < kAxes. Each pass writes one beam along X and
    // one along Y.
    for (int l = 0; l < kLevels; ++l)
        for (int f = 0; f < kAxes; ++f)
            for (int a = 0; a + 1 < kAxes; ++a) {
                // Outer frames take G1 and inner ones G2, so Y1 at the roof has RFLG1 and Y2
                // RFLG2. The suffix y keeps the beams of the other direction apart.
                const std::string m = level(l) + "G" + std::to_string(1 + kind(f));
                sec(level(l), ax('Y', f), ax('X', a), ax('X', a + 1), m);
                sec(level(l), ax('X', f), ax('Y', a), ax('Y', a + 1), m + "y");
            }
    s += "\r\n";
    s += line({"name=梁剛性表"}) + line({"<data>"});
    // A member takes two rows: the first carries its place, mark and length, the second only cells
    // 16 and 17.
    auto mem = [&](const std::string& lv, const std::string& fr, const std::string& a1, const std::string& a2,
                   const std::string& mark, const char* len) {
        std::vector<std::string> a(18), b(18);
        a[0] = lv, a[1] = fr, a[2] = a1, a[3] = a2, a[4] = mark, a[15] = len, a[16] = "200", a[17] = "450";
        b[16] = "200", b[17] = "450";
        s += line(a) + line(b);
    };
    for (int l = 0; l < kLevels; ++l)
        for (int f = 0; f < kAxes; ++f)
            for (int a = 0; a + 1 < kAxes; ++a) {
                // Built exactly as in the section table, so that both tables give a beam the same
                // mark.
                const std::string m = level(l) + "G" + std::to_string(1 + kind(f));
                mem(level(l), ax('Y', f), ax('X', a), ax('X', a + 1), m, "7000");
                mem(level(l), ax('X', f), ax('Y', a), ax('Y', a + 1), m + "y", "6000");
            }
    s += "\r\n";
    s += line({"name=柱剛性表"}) + line({"φu"}) + line({"<data>"});
    // One storey fewer than levels, since no column stands below 1FL: 19 × 144 = 2,736 columns of
    // two rows each.
    for (int l = 0; l + 1 < kLevels; ++l)
        for (int y = 0; y < kAxes; ++y)
            for (int x = 0; x < kAxes; ++x) {
                std::vector<std::string> a(24), b(8);
                // Corner columns become C1, those on one outer axis C2 and inner ones C3: X1-Y2
                // gives 1 + 0 + 1 = 2.
                a[0] = storey(l), a[1] = ax('X', x), a[2] = ax('Y', y), a[3] = "C" + std::to_string(1 + kind(x) + kind(y));
                a[5] = "2.27E+04", a[7] = "3,413,333", a[14] = "6400", a[23] = "3500";
                b[7] = "3,413,333";
                s += line(a) + line(b);
            }
    s += "\r\n";
    s += line({"name=節点座標（構造心）"}) + line({"<data>"});
    // Spacings of 7000 and 6000 agree with the beam lengths in the stiffness table; change them
    // together.
    for (int l = 0; l < kLevels; ++l)
        for (int y = 0; y < kAxes; ++y)
            for (int x = 0; x < kAxes; ++x)
                s += line({level(l), ax('X', x), ax('Y', y), std::to_string(7000 * x), std::to_string(6000 * y), "0"});
    s += "\r\n";
    s += line({"name=RC接合部（短期時）"}) + line({"<data>"});
    for (int l = 0; l < kLevels; ++l)
        for (int y = 0; y < kAxes; ++y)
            for (int x = 0; x < kAxes; ++x) {
                // The bracket opens in the first cell and closes in the third, as in [RFL,X1,Y1].
                // Four result rows follow: x+, x-, y+ and y-.
                s += line({"[" + level(l), ax('X', x), ax('Y', y) + "]"});
                for (const char* d : {"x", "y"})
                    for (const char* sg : {"+", "-"}) {
                        std::vector<std::string> r(21);
                        // Cells moved in whole: assigning C strings into the fresh cells trips
                        // GCC 12's overlap warning.
                        r[0] = std::string(sg[0] == '+' ? "十字" : "10");
                        r[1] = std::string("0");
                        r[9] = std::string("L") + sg + "E" + d;
                        r[13] = "900", r[14] = "900", r[16] = "400";
                        s += line(r);
                    }
            }
    s += "\r\n";
    // One section per loading case, each listing all 2,880 joints. The sign of cells 8 and 9
    // follows the 負 in the case name.
    for (const char* cs : {"X正加力", "X負加力", "Y正加力", "Y負加力"}) {
        s += line({"name=RC接合部保証設計", std::string("case=") + cs}) + line({"<data>"});
        const bool neg = std::string(cs).find("負") != std::string::npos;
        for (int l = 0; l < kLevels; ++l)
            for (int y = 0; y < kAxes; ++y)
                for (int x = 0; x < kAxes; ++x) {
                    std::vector<std::string> r(18);
                    r[0] = level(l), r[1] = ax('X', x), r[2] = ax('Y', y), r[5] = "梁";
                    r[8] = neg ? "-1800" : "1800", r[9] = neg ? "-900" : "900";
                    s += line(r);
                }
        s += "\r\n";
    }
    return s;
}

// Owns the generated file: the directory is removed with this object, so path is valid only while
// it lives. QFile closes at the end of the constructor, which flushes the data before anyone reads
// it.
struct Files {
    QTemporaryDir dir;
    QString path;
    Files() {
        path = dir.filePath("building.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const std::string s = building();
        f.write(s.data(), qint64(s.size()));
    }
};
// Built on the first call and kept until the program ends, so both benchmarks read the same file.
const Files& files() {
    static Files f;
    return f;
}

void BM_Ss7ParseBuilding(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(parse({files().path}));
}

// Reading, lists, joints and all cases with their trial calculations, as the command runs them.
void BM_Ss7ImportBuilding(benchmark::State& st) {
    // Stands both as the only existing case and as the one on display when the cases are made.
    ojson shown = new_case("SS7");
    shown["rebar_table"] = SS7_TABLE();
    size_t n = 0;
    for (auto _ : st) {
        const Ss7Read r = read_ss7({files().path});
        const ListsStep ls = lists_step(r, shown);
        const size_t nj = joints(r.P).size();
        // Needs the results of the read and of the lists step, so the order of these calls is
        // fixed.
        const CasesStep cs = cases_step(r, ls, {shown}, shown, false, nj);
        n = cs.fresh.size();
        benchmark::DoNotOptimize(cs.merged.data());
    }
    // The count of fresh cases from the last iteration.
    st.counters["joints"] = double(n);
}

BENCHMARK(BM_Ss7ParseBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ss7ImportBuilding)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
