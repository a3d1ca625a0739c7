// Seeded variants of the small building (cut at any byte, bytes flipped, lines dropped or
// doubled, quotes opened) through the decoding, parse, make_lists and make_cases: each gives
// cases whose numbers are finite, or an input error naming the file and the line; never a crash
// or another exception.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>

#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/ss7_csv.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

using fuzz::all_finite;

std::vector<std::string> seeds() {
    ss7fix::Opts opt, none;
    opt.optional_columns = true;
    none.nodes = false;
    none.results = false;
    const std::string text = ss7fix::building();
    return {text, "\xEF\xBB\xBF" + text, ss7fix::to_cp932(text), ss7fix::building(opt), ss7fix::building(none)};
}

std::vector<size_t> line_starts(const std::string& s) {
    std::vector<size_t> v{0};
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n') v.push_back(i + 1);
    return v;
}

std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    const int rounds = 1 + int(pick(3));
    for (int r = 0; r < rounds && !s.empty(); ++r) {
        switch (pick(5)) {
            case 0:  // cut at any byte
                s.resize(pick(s.size() + 1));
                break;
            case 1:  // bytes flipped
                for (int k = 0, n = 1 + int(pick(8)); k < n && !s.empty(); ++k) s[pick(s.size())] ^= char(1 + pick(255));
                break;
            case 2: {  // a line dropped
                const auto ls = line_starts(s);
                const size_t i = pick(ls.size());
                const size_t end = i + 1 < ls.size() ? ls[i + 1] : s.size();
                s.erase(ls[i], end - ls[i]);
                break;
            }
            case 3: {  // a line doubled
                const auto ls = line_starts(s);
                const size_t i = pick(ls.size());
                const size_t end = i + 1 < ls.size() ? ls[i + 1] : s.size();
                s.insert(ls[i], s.substr(ls[i], end - ls[i]));
                break;
            }
            default:  // a quote opened
                s.insert(pick(s.size() + 1), 1, '"');
                break;
        }
    }
    return s;
}

TEST(Ss7Fuzz, SeededVariantsGiveCasesOrANamedError) {
    const std::regex named("^f\\.csv の [0-9]+ 行目：.+");
    const std::string no_sections = "SS7 の「2.7.1.梁」「3.1.部材剛性（梁）」「3.3.部材剛性（柱）」のデータがありません";
    const auto base = seeds();
    ojson shown = new_case("SS7");
    shown["rebar_table"] = SS7_TABLE();
    std::mt19937 rng(20261226);
    int made = 0, refused = 0;
    for (int v = 0; v < 3000; ++v) {
        const std::string bytes = mutate(base[size_t(v) % base.size()], rng);
        SCOPED_TRACE("variant " + std::to_string(v));
        try {
            const Ss7Parsed P = parse_texts({{"f.csv", decode_ss7(bytes)}});
            const Ss7Lists L = make_lists(P);
            ojson b = shown;
            b["col_list"] = L.cols;
            b["beam_list"] = L.beams;
            ASSERT_TRUE(all_finite(L.cols) && all_finite(L.beams));
            for (const auto& c : make_cases(P, b)) ASSERT_TRUE(all_finite(c)) << c["title"];
            ++made;
        } catch (const InputError& e) {
            const std::string m = e.what();
            ASSERT_TRUE(m == no_sections || std::regex_match(m, named)) << m;
            ++refused;
        } catch (const std::exception& e) {
            FAIL() << "another exception: " << e.what();
        }
    }
    // Both outcomes occur: the variants reach past the reader and also into its refusals.
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
