/*
 * Builds, upgrades and completes the ojson record that describes one beam-column joint, and turns
 * its labels into numbers. A stored record enters through upgrade_case, which lays it over the
 * defaults of new_case. apply_lists then writes the column and beam list values worked out by
 * list_patch over the directly entered ones. shape_of, rebar_tbl and fc_parse only read from the
 * record. The functions share nothing but the key names and the convention that an entry left
 * blank holds the empty text, so a renamed key has to change in all of them.
 */
#include "tools/rcjoint/joint_case.h"

#include <algorithm>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_read.h"

namespace torvi::rcjoint {

// Linear scan of the half-open range [first, last), where the first match wins; the array template
// in the header forwards here.
std::optional<double> table_value(const Named* first, const Named* last, std::string_view name) {
    for (auto* p = first; p != last; ++p)
        if (p->name == name) return p->value;
    return std::nullopt;
}

// Any code other than L or D, even an invalid one, gives L.
char side_end(char side) { return side == 'L' || side == 'D' ? 'R' : 'L'; }

// The match is exact: nothing is trimmed or case-folded, so "u" gives nothing.
std::optional<char> side_code(std::string_view s) {
    if (s == "U" || s == "上側") return 'U';
    if (s == "D" || s == "下側") return 'D';
    if (s == "L" || s == "左側") return 'L';
    if (s == "R" || s == "右側") return 'R';
    return std::nullopt;
}

// An unknown code comes back as a one-character string instead of failing.
std::string side_name(char side) {
    for (const auto& [c, n] : BEAM_SIDES)
        if (c == side) return n;
    return std::string(1, side);
}

// Any d other than 'X' is treated as Y.
DirSides dir_sides(char d) { return d == 'X' ? DirSides{'L', 'R', 'U', 'D'} : DirSides{'D', 'U', 'L', 'R'}; }

// Must agree with the order of SIDES, because ListPatch::beams is indexed with it. Any code other
// than U, D or L lands in slot 3, that of R.
int side_index(char side) {
    switch (side) {
        case 'U': return 0;
        case 'D': return 1;
        case 'L': return 2;
        default: return 3;
    }
}

// The same diameters as the rows of AREA and OUTER; rebar_tbl normalises over this list, so a new
// diameter has to be added to the tables as well.
const std::vector<std::string> BARS{"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};
const std::vector<std::string> MAIN_BARS{"D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};
// The two-diameter codes have no row in AREA or OUTER; SLAB_BARS_MIX splits them into their two
// bars.
const std::vector<std::string> SLAB_BARS{"D10", "D10D13", "D13", "D13D16", "D16", "D16D19", "D19"};
const std::vector<std::string> HOOP_BARS{"D10", "D13", "D16"};
const std::vector<std::string> MODES{"梁", "柱"};
const std::vector<std::string> METHODS{"小さい方", "My", "QD"};
const std::vector<std::string> USTRS{"自動", "Vju", "QAj", "両方"};
const std::vector<std::string> SLAB_SIDES{"なし", "片側", "両側"};
const std::vector<std::string> FC_LABELS{"Fc18",   "Fc21",   "Fc24",   "Fc27",   "Fc30",   "Fc33",
                                         "Fc36",   "Fc39",   "Fc42",   "Fc45",   "Fc48",   "Fc51",
                                         "Fc54",   "Fc57",   "Fc60",   "軽Fc18", "軽Fc21", "軽Fc24",
                                         "軽Fc27", "軽Fc30", "軽Fc33", "軽Fc36"};
// The order differs from SIDES, so side_index must not be used to index this list.
const std::vector<std::pair<char, std::string>> BEAM_SIDES{{'L', "左側"}, {'R', "右側"}, {'U', "上側"}, {'D', "下側"}};
const std::vector<std::pair<std::string, std::string>> POS6{{"nt1", "上端1"}, {"nt2", "上端2"}, {"nt3", "上端3"},
                                                            {"nb3", "下端3"}, {"nb2", "下端2"}, {"nb1", "下端1"}};

// The keys are the values a case stores under `std`; the default set in new_case has to be one of
// them.
const std::array<StdText, 3> STD_TEXTS{{
    {"旧規準", "技術基準解説書2020年版・RC規準2018", "基準解説書2020年"},
    {"新規準", "技術基準解説書2025年版・RC規準2024（2025年版質疑 No.23）", "基準解説書2025年"},
    {"両方", "両方の検討（技術基準解説書2020年版・RC規準2018 と 2025年版・RC規準2024）", "両方の検討"},
}};

std::optional<std::string> STD_TEXT(std::string_view k) {
    for (const auto& s : STD_TEXTS)
        if (s.key == k) return std::string(s.text);
    return std::nullopt;
}

std::optional<std::string> STD_SHORT(std::string_view k) {
    for (const auto& s : STD_TEXTS)
        if (s.key == k) return std::string(s.short_text);
    return std::nullopt;
}

// Rows of diameter, grade and pitch. Each grade has to be a name in both GRADE_FY and GRADE_K, or
// sigma throws.
ojson SS7_TABLE() {
    return ojson::array({{"D10", "SD295", 27.0},
                         {"D13", "SD295", 33.5},
                         {"D16", "SD295", 42.0},
                         {"D19", "SD345", 49.5},
                         {"D22", "SD345", 58.0},
                         {"D25", "SD345", 65.5},
                         {"D29", "SD390", 76.5},
                         {"D32", "SD390", 84.0},
                         {"D35", "SD390", 92.5},
                         {"D38", "SD490", 100.0},
                         {"D41", "SD490", 107.5}});
}

// new_case carries these keys from the current case to a new one; it adds `fc` and `use_ov`
// itself, as they are not common conditions.
const std::vector<std::string> COMMON_KEYS{"std",        "method",     "ustr",       "alpha_s",   "alpha_u",
                                           "dj_coef",    "lim",        "rebar_table", "col_list", "beam_list",
                                           "sec_direct", "skip_short", "skip_gua",   "sdia",      "spit",
                                           "dts",        "slab_none",  "sec_direct_b", "slab_none_s"};

// ---- the case record ----------------------------------------------------------------------

namespace {

// L0 stays as a blank key, the same state in which upgrade_case leaves it.
ojson new_ov() {
    ojson ov = ojson::object();
    for (const char* k : {"L0", "b2", "as", "jt", "jb", "Myt", "Myb", "Tut", "Tub"}) ov[k] = "";
    return ov;
}

// Blank text rather than 0, so that a load not entered can be told from an entered zero.
ojson new_load() {
    ojson l = ojson::object();
    for (const char* k : {"QD", "Tu", "Tu2", "Qb", "Qb2", "Mb", "Mb2", "hc", "hc2"}) l[k] = "";
    return l;
}

// The keys pos and neg are the ones upgrade_case merges one by one.
ojson new_dir() { return ojson{{"pos", new_load()}, {"neg", new_load()}}; }

}  // namespace

// An absent beam still gets every member, so clearing `none` later leaves a complete record.
// Layers 2 and 3 start as empty text, the form that copy_counts and sample_beam also give a count
// of 0.
ojson new_beam(bool none) {
    ojson b = ojson::object();
    b["none"] = none;
    b["name"] = "";
    b["span"] = 6000.0;
    b["bb"] = 400.0;
    b["Db"] = 700.0;
    b["b1"] = 0.0;
    b["dia"] = "D25";
    b["dt_top"] = 100.0;
    b["dt_bot"] = 100.0;
    b["nt1"] = 3;
    b["nt2"] = "";
    b["nt3"] = "";
    b["nb1"] = 3;
    b["nb2"] = "";
    b["nb3"] = "";
    b["slab"] = "片側";
    b["slab_far"] = "";
    b["Lf"] = "";
    b["face"] = "";
    b["cos"] = "";
    b["skew_side"] = "";
    b["ov"] = new_ov();
    return b;
}

ojson new_case(const std::string& title, const ojson* cur) {
    ojson c = ojson::object();
    c["title"] = title;
    c["is_example"] = false;
    c["std"] = "旧規準";
    c["method"] = "小さい方";
    c["ustr"] = "自動";
    c["alpha_s"] = 1.0;
    c["alpha_u"] = 1.1;
    c["dj_coef"] = 0.75;
    c["lim"] = 1.0;
    // Null means no table of its own; rebar_tbl hands it to normalize, which works with
    // default_pitch.
    c["rebar_table"] = nullptr;
    c["col_list"] = ojson::object();
    c["beam_list"] = ojson::object();
    // A new case takes its sections from the lists, whereas upgrade_case sets this to true for
    // stored cases that lack the key.
    c["sec_direct"] = false;
    c["sec_direct_b"] = false;
    c["skip_short"] = false;
    c["skip_gua"] = false;
    c["sdia"] = "D13";
    c["spit"] = 200.0;
    c["dts"] = 70.0;
    c["slab_none"] = false;
    c["slab_none_s"] = false;
    c["fc"] = "Fc30";
    c["Dx"] = 900.0;
    c["Dy"] = 900.0;
    c["col_name"] = "";
    c["hu"] = 3500.0;
    c["hl"] = 3500.0;
    c["up_none"] = false;
    c["dn_none"] = false;
    c["use_ov"] = false;
    for (const char* k : {"modeX", "modeXn", "modeY", "modeYn"}) c[k] = "梁";
    for (const char* k : {"ldhX", "ldhY", "phiAX", "phiAY", "DbcX", "DbcY"}) c[k] = "";
    c["hnx"] = 2;
    c["hny"] = 2;
    c["hdia"] = "D13";
    c["hs"] = 100.0;
    c["hsa"] = 100.0;
    for (const char* k : {"U", "D", "L", "R"}) c[k] = new_beam(false);
    c["X"] = new_dir();
    c["Y"] = new_dir();
    // Only keys that `cur` has replace the defaults. Column sizes, beams, loads and modes are not
    // carried over.
    if (cur && cur->is_object()) {
        std::vector<std::string> keys = COMMON_KEYS;
        keys.push_back("fc");
        keys.push_back("use_ov");
        for (const auto& k : keys)
            if (auto it = cur->find(k); it != cur->end()) c[k] = *it;
    }
    return c;
}

// Starts from a full default case, lays the stored members over it, then converts retired or
// absent entries. The tests for absent keys must look at the stored record, not at `c`, where the
// defaults have already filled every key. The result holds all those keys, which is why a second
// pass changes nothing.
ojson upgrade_case(const ojson& stored) {
    const ojson* st = &stored;
    static const ojson empty = ojson::object();
    // Anything but an object counts as an empty record and gives a default case with an empty
    // title and direct section entry.
    if (!stored.is_object()) st = &empty;
    const ojson* t = member(*st, "title");
    ojson c = new_case(t && t->is_string() ? t->get<std::string>() : std::string());
    for (const auto& [key, value] : st->items()) {
        const bool beam = key == "U" || key == "D" || key == "L" || key == "R";
        const bool dir = key == "X" || key == "Y";
        // Beams are merged member by member, so a member the stored beam lacks keeps its default.
        // A beam value that is not an object falls to the last branch and replaces the default
        // whole.
        if (beam && value.is_object()) {
            ojson& b = c[key];
            for (const auto& [k, v] : value.items()) {
                // The overrides are merged one level deeper for the same reason; an `ov` that is
                // not an object is dropped and the blank overrides stay.
                if (k == "ov" && v.is_object()) {
                    if (!b["ov"].is_object()) b["ov"] = ojson::object();
                    for (const auto& [ok, ovv] : v.items()) b["ov"][ok] = ovv;
                } else if (k != "ov") {
                    b[k] = v;
                }
            }
        } else if (dir && value.is_object()) {
            ojson& dd = c[key];
            // A missing or malformed pos or neg keeps its blank loads.
            for (const char* sg : {"pos", "neg"}) {
                const ojson* rec = member(value, sg);
                if (!rec || !rec->is_object()) continue;
                for (const auto& [k, v] : rec->items()) dd[sg][k] = v;
            }
        } else {
            c[key] = value;
        }
    }
    // The retired override L0 becomes the clear span Lf unless that is given.
    for (const char* side : {"U", "D", "L", "R"}) {
        ojson& b = c[side];
        // Needed because the merge above can have put a non-object value in place of the beam.
        if (!b.is_object()) continue;
        const ojson* ov = member(b, "ov");
        if (!ov || !ov->is_object()) continue;
        const ojson* l0 = member(*ov, "L0");
        // For example, L0 = 5000 with a blank Lf gives Lf = 5000, but with Lf = 5200 the 5200
        // stays.
        if (!is_blank(l0) && is_blank(member(b, "Lf"))) b["Lf"] = *l0;
        // Cleared even when Lf won; otherwise the old value would come back on a later upgrade
        // once Lf had been blanked.
        b["ov"]["L0"] = "";
    }
    // Files from before the lists entered sections directly.
    if (!member(*st, "sec_direct")) c["sec_direct"] = true;
    // Has to follow the line above, as it copies the settled column setting: a record with neither
    // key gets true for both, one with only sec_direct = false gets false for both.
    if (!member(*st, "sec_direct_b")) c["sec_direct_b"] = c["sec_direct"];
    // A record without a mode for the negative direction used one mode for both, so modeX = "柱"
    // without modeXn gives "柱" twice, not the default "梁".
    for (const auto& [pos, neg] : {std::pair{"modeX", "modeXn"}, std::pair{"modeY", "modeYn"}}) {
        if (member(*st, neg)) continue;
        const ojson* m = member(c, pos);
        c[neg] = is_blank(m) ? ojson("梁") : *m;
    }
    return c;
}

// The side code doubles as the one-character key of the beam. A missing or non-object record
// counts as no beam.
bool beam_present(const ojson& c, char side) {
    const ojson* b = member(c, std::string_view(&side, 1));
    return b && b->is_object() && !flag(member(*b, "none"));
}

// Counts the beams and columns at the joint for the shape, then finds the SHAPE9 row with the same
// four flags for the code.
ShapeOf shape_of(const ojson& c, char d) {
    const DirSides s = dir_sides(d);
    ShapeOf r;
    r.left = beam_present(c, s.left);
    r.right = beam_present(c, s.right);
    r.above = !flag(member(c, "up_none"));
    r.below = !flag(member(c, "dn_none"));
    // Without a beam or without a column there is no joint: shape and code stay empty, but the
    // four presence flags are still set for the caller.
    if ((!r.left && !r.right) || (!r.above && !r.below)) return r;
    const int nb = int(r.left) + int(r.right), nc = int(r.above) + int(r.below);
    // Two beams and one column give T, one beam and two columns give ト, one of each gives L.
    r.shape = nb == 2 ? (nc == 2 ? "十字" : "T") : (nc == 2 ? "ト" : "L");
    // The nine rows cover all combinations that pass the test above, so a row is always found.
    // Only a left beam with only the column below gives "┐".
    for (const auto& e : SHAPE9)
        if (e.left == r.left && e.right == r.right && e.above == r.above && e.below == r.below) {
            r.code = std::string(e.code);
            break;
        }
    return r;
}

// ---- the lists ------------------------------------------------------------------------------

namespace {

// A list value that the case takes only when it is not zero (and not blank).
std::optional<double> nonzero(const ojson* v, const std::string& what) {
    auto r = real(v, what);
    if (r && *r != 0.0) return r;
    return std::nullopt;
}

// A count list of a listed end, layers 1 to 3; a 0 is stored as the empty text.
void copy_counts(ojson& patch, const ojson* counts, const char* k1, const char* k2, const char* k3) {
    // All three keys are written even when the list has no such array, so counts from an earlier
    // entry never survive beside listed ones. For example, [4, 2] gives 4, 2 and blank.
    const char* keys[3] = {k1, k2, k3};
    for (int i = 0; i < 3; ++i) {
        const ojson* v = counts && counts->is_array() && size_t(i) < counts->size() ? &(*counts)[size_t(i)] : nullptr;
        if (!v || v->is_null() || (v->is_number() && v->get<double>() == 0.0)) patch[keys[i]] = "";
        else patch[keys[i]] = *v;
    }
}

// Missing, null, 0, empty text and false count as not given; the text "0" does not.
bool falsy(const ojson* v) {
    return !v || v->is_null() || (v->is_number() && v->get<double>() == 0.0) ||
           (v->is_string() && v->get_ref<const std::string&>().empty()) || (v->is_boolean() && !v->get<bool>());
}

}  // namespace

// Sizes and bar depths that are blank or 0 in the list stay out of the patch, so the case keeps
// its own values. Bar counts are different: once a beam is found in the list, they are replaced in
// full.
ListPatch list_patch(const ojson& c) {
    ListPatch p;
    const ojson* cl = member(c, "col_list");
    const ojson* bl = member(c, "beam_list");
    const std::string col_name = trimmed(text(member(c, "col_name")));
    // sec_direct governs the column alone; sec_direct_b below does the same for the beams.
    if (!col_name.empty() && !flag(member(c, "sec_direct"))) {
        const ojson* e = member(cl, col_name);
        if (e) {
            const std::string what = "柱リスト「" + col_name + "」の";
            if (auto v = nonzero(member(*e, "Dx"), what + "Dx")) p.col["Dx"] = *v;
            if (auto v = nonzero(member(*e, "Dy"), what + "Dy")) p.col["Dy"] = *v;
            const ojson* fc = member(*e, "fc");
            if (!is_blank(fc)) p.col["fc"] = *fc;
        } else if (cl && cl->is_object() && !cl->empty()) {
            p.missing.push_back("柱 " + col_name);
        }
    }
    const bool direct_b = flag(member(c, "sec_direct_b"));
    for (char side : SIDES) {
        if (direct_b || !beam_present(c, side)) continue;
        const ojson& beam = *member(c, std::string_view(&side, 1));
        const std::string nm = trimmed(text(member(beam, "name")));
        if (nm.empty()) continue;
        const ojson* e = member(bl, nm);
        if (!e) {
            if (bl && bl->is_object() && !bl->empty()) p.missing.push_back("梁 " + nm);
            // The patch for this side stays empty, so apply_lists leaves the direct entries of the
            // beam as they are.
            continue;
        }
        ojson& out = p.beams[size_t(side_index(side))];
        const std::string what = "梁リスト「" + nm + "」の";
        // A list entry holds both ends of the beam under L and R. The beam on side L meets the
        // joint with its right end, so R is near and L is far; only the near end goes into the
        // beam's own members.
        const char near_key = side_end(side);
        const char far_key = near_key == 'R' ? 'L' : 'R';
        const ojson* nearE = member(*e, std::string_view(&near_key, 1));
        const ojson* farE = member(*e, std::string_view(&far_key, 1));
        if (auto v = nonzero(member(*e, "bb"), what + "bb")) out["bb"] = *v;
        if (auto v = nonzero(member(*e, "Db"), what + "Db")) out["Db"] = *v;
        const ojson* dia = member(*e, "dia");
        if (!is_blank(dia)) out["dia"] = *dia;
        copy_counts(out, member(nearE, "t"), "nt1", "nt2", "nt3");
        copy_counts(out, member(nearE, "b"), "nb1", "nb2", "nb3");
        if (auto v = nonzero(member(nearE, "dtt"), what + "dtt")) out["dt_top"] = *v;
        if (auto v = nonzero(member(nearE, "dtb"), what + "dtb")) out["dt_bot"] = *v;
        const ojson* ft = member(farE, "t");
        const ojson* fb = member(farE, "b");
        // `far` is written only when the list gives counts for the far end, top or bottom; an
        // empty array does not count.
        const bool far_counts = (ft && ft->is_array() && !ft->empty()) || (fb && fb->is_array() && !fb->empty());
        if (far_counts) {
            // The depth that will hold at the near end after patching: the listed one if the patch
            // has it, else the one in the case. This lookup therefore has to come after dt_top and
            // dt_bot were put into `out`.
            auto dt_in_force = [&](const char* key) -> ojson {
                if (auto it = out.find(key); it != out.end()) return *it;
                const ojson* v = member(beam, key);
                return v ? *v : ojson(nullptr);
            };
            ojson far = ojson::object();
            far["t"] = ft && ft->is_array() ? *ft : ojson::array();
            far["b"] = fb && fb->is_array() ? *fb : ojson::array();
            const ojson* fdt = member(farE, "dtt");
            const ojson* fdb = member(farE, "dtb");
            // A far end without its own depth takes that of the near end. With a listed near dtt
            // of 90 it gets 90; with none listed, the beam's own dt_top, for instance 100.
            far["dtt"] = falsy(fdt) ? dt_in_force("dt_top") : *fdt;
            far["dtb"] = falsy(fdb) ? dt_in_force("dt_bot") : *fdb;
            out["far"] = std::move(far);
        }
    }
    return p;
}

// Only members named in the patch are overwritten; span, slab, overrides and the rest of a beam
// stay as entered.
std::vector<std::string> apply_lists(ojson& c) {
    // Must be done for every beam, since the patch may have no `far` to overwrite an old one; the
    // bars of a formerly listed beam would otherwise remain.
    for (char side : SIDES) {
        auto it = c.find(std::string(1, side));
        if (it != c.end() && it->is_object()) it->erase("far");
    }
    ListPatch p = list_patch(c);
    for (auto& [k, v] : p.col.items()) c[k] = v;
    for (char side : SIDES) {
        ojson& patch = p.beams[size_t(side_index(side))];
        // Skipping an empty patch also keeps c[...] from creating a record for a side that has
        // none.
        if (patch.empty()) continue;
        ojson& b = c[std::string(1, side)];
        for (auto& [k, v] : patch.items()) b[k] = std::move(v);
    }
    return p.missing;
}

// ---- samples ------------------------------------------------------------------------------

namespace {

struct SampleBeam {
    char side;
    const char* name;
    double span, bb, Db;
    int t1, t2, b1, b2;
    const char* dia;
};

// Fills in a default beam. A second-layer count of 0 is stored as empty text, and `as` is written
// to the overrides only when given.
ojson sample_beam(const SampleBeam& s, std::optional<double> as) {
    ojson b = new_beam(false);
    b["name"] = s.name;
    b["span"] = s.span;
    b["bb"] = s.bb;
    b["Db"] = s.Db;
    b["dia"] = s.dia;
    b["slab"] = "片側";
    b["nt1"] = s.t1;
    b["nt2"] = s.t2 ? ojson(s.t2) : ojson("");
    b["nb1"] = s.b1;
    b["nb2"] = s.b2 ? ojson(s.b2) : ojson("");
    b["b1"] = 0.0;
    if (as) b["ov"]["as"] = *as;
    return b;
}

// sample_cases fills this by position, so the order of the members matters. The loads apply to
// direction X only.
struct Sample {
    const char* title;
    double Fc, Dx, Dy, hu, hl;
    bool above;
    std::vector<SampleBeam> beams;
    std::optional<double> as;
    ojson pos, neg;
};

ojson sample(const Sample& s) {
    ojson c = new_case(s.title);
    // The number is turned back into a label that fc_parse reads, such as Fc30.
    c["fc"] = "Fc" + fmt_g(s.Fc);
    c["Dx"] = s.Dx;
    c["Dy"] = s.Dy;
    c["hu"] = s.hu;
    c["hl"] = s.hl;
    c["up_none"] = !s.above;
    c["use_ov"] = true;
    // With both flags set, list_patch returns nothing for a sample, so its sections stand as
    // given.
    c["sec_direct"] = true;
    c["sec_direct_b"] = true;
    // new_case makes all four beams present, so they are first set to absent; without this an
    // L-shaped sample would come out with beams on every side.
    for (const char* k : {"U", "D", "L", "R"}) c[k] = new_beam(true);
    for (const auto& b : s.beams) c[std::string(1, b.side)] = sample_beam(b, s.as);
    // Written over the blank loads, so a load the sample does not name stays blank.
    for (const auto& [k, v] : s.pos.items()) c["X"]["pos"][k] = v;
    for (const auto& [k, v] : s.neg.items()) c["X"]["neg"][k] = v;
    c["rebar_table"] = SS7_TABLE();
    return c;
}

}  // namespace

std::vector<ojson> sample_cases() {
    std::vector<ojson> out;
    out.push_back(sample({"8FL X2-Y1（十字形）", 30, 900, 750, 2865, 2900, true,
                          {{'L', "8G1", 5800, 400, 750, 3, 2, 3, 0, "D29"}, {'R', "8G2", 5800, 400, 750, 3, 2, 3, 2, "D29"}},
                          641.0, ojson{{"QD", 477.0}, {"Mb", 1131.0}, {"Mb2", 1038.0}}, ojson{{"QD", 478.0}}}));
    // No column above and one beam on the right: shape_of gives L with the code "┌".
    out.push_back(sample({"RFL X1-Y1（L形）", 30, 900, 800, 0, 2865, false,
                          {{'R', "RG1", 5800, 400, 700, 3, 1, 3, 1, "D25"}}, std::nullopt,
                          ojson{{"QD", 43.0}, {"Mb2", 500.0}}, ojson{{"QD", 192.0}}}));
    out.push_back(sample({"8FL X1-Y1（ト形）", 30, 900, 900, 2865, 2900, true,
                          {{'R', "8G1", 5800, 400, 750, 3, 1, 3, 1, "D29"}}, 641.0,
                          ojson{{"QD", 146.0}, {"Mb2", 803.0}}, ojson{{"QD", 239.0}}}));
    out.push_back(sample({"7FL X5-Y1（L形）", 33, 900, 800, 0, 2900, false,
                          {{'L', "7G4", 7485, 400, 750, 3, 2, 3, 0, "D32"}}, 636.0,
                          ojson{{"QD", 439.0}, {"Mb", 1197.0}}, ojson{{"QD", 223.0}}}));
    // The last two samples are the first and the fourth under the new standard, picked by index,
    // so the order above matters. They are copies, as push_back may move the elements of `out`.
    ojson a = out[0];
    a["title"] = "8FL X2-Y1（十字形）新規準";
    a["std"] = "新規準";
    ojson b = out[3];
    b["title"] = "7FL X5-Y1（L形）新規準";
    b["std"] = "新規準";
    out.push_back(std::move(a));
    out.push_back(std::move(b));
    return out;
}

// ---- conversions --------------------------------------------------------------------------

double default_pitch(const std::string& dia) { return rebar::rebar_p(dia); }

rebar_table::Table rebar_tbl(const ojson& c) {
    // A null value that stands in when the case has no rebar_table key.
    static const ojson none;
    const ojson* t = member(c, "rebar_table");
    return rebar_table::normalize(t ? *t : none, BARS, default_pitch);
}

std::pair<std::string, double> _lookup(const rebar_table::Table& tbl, const std::string& dia) {
    for (const auto& r : tbl)
        if (r.dia == dia) return {r.grade, r.pitch};
    throw InputError("鉄筋材料に " + dia + " がありません");
}

// Strips the marks and parses what is left: 軽Fc24 becomes Fc24, then 24 with `light` set. The
// error quotes the label as entered.
FcValue fc_parse(const std::string& raw) {
    std::string t = trimmed(raw);
    // Has to be read before the mark is erased, and counts only at the start of the label.
    const bool light = t.rfind("軽", 0) == 0;
    static const std::string kei = "軽";
    while (t.rfind(kei, 0) == 0) t.erase(0, kei.size());
    for (size_t at; (at = t.find("Fc")) != std::string::npos;) t.erase(at, 2);
    auto v = parse_number(trimmed(t));
    if (!v) throw InputError("コンクリートの Fc「" + raw + "」が不明です");
    return {*v, light};
}

// A JSON number is taken as normal concrete, since only a label can carry the 軽 mark; infinity and
// NaN are rejected. Anything else goes through its text.
FcValue fc_parse(const ojson* v) {
    if (v && v->is_number()) {
        const double d = v->get<double>();
        if (!finite(d)) throw InputError("コンクリートの Fc「" + fmt_g(d) + "」が不明です");
        return {d, false};
    }
    return fc_parse(text(v));
}

// SD345 gives 345 × 1.1 = 379.5, SD490 gives 490 × 1.0 = 490. A grade has to be in both tables,
// otherwise it is an input error.
double sigma(const std::string& grade) {
    auto fy = table_value(GRADE_FY, grade);
    auto k = table_value(GRADE_K, grade);
    if (!fy || !k) throw InputError("鉄筋の種別「" + grade + "」が不明です");
    return *fy * *k;
}

}  // namespace torvi::rcjoint
