// The SS7 import's lists, joints and cases, and the steps the window's command runs.
#include <algorithm>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_read.h"
#include "tools/rcjoint/ss7_import.h"

namespace torvi::rcjoint {

namespace {

// The size test must come first, because the unsigned subtraction would wrap around for a string
// shorter than the suffix.
bool ends_with(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
// Drops the last byte, which turns a level name into its storey name: "3FL" becomes "3F". An empty
// string stays empty. It suits only names that end in a one-byte character, such as the L of a
// level.
std::string chop(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }
bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing value is stored as JSON null rather than left out, so the list records keep the same
// keys and put_entry can compare them as a whole.
ojson num_or_null(const opt_d& v) { return v ? ojson(*v) : ojson(nullptr); }

ojson end_record(const Ss7End& e) {
    return ojson{{"t", ojson::array({e.t[0], e.t[1], e.t[2]})},
                 {"b", ojson::array({e.b[0], e.b[1], e.b[2]})},
                 {"dtt", num_or_null(e.dtt)},
                 {"dtb", num_or_null(e.dtb)}};
}

// Puts an entry under its mark (a later one replaces an earlier) and notes a mark whose
// members differ.
void put_entry(ojson& list, const std::string& mark, ojson entry, const char* kind, std::vector<std::string>& mixed) {
    auto it = list.find(mark);
    if (it != list.end()) {
        // Compare before the entry is moved into the list. The note carries kind and mark
        // together, such as "梁 G1", so a beam and a column sharing a mark stay apart, and a mark
        // that differs several times is listed once.
        if (*it != entry) {
            const std::string name = std::string(kind) + " " + mark;
            if (std::find(mixed.begin(), mixed.end(), name) == mixed.end()) mixed.push_back(name);
        }
        *it = std::move(entry);
    } else {
        list[mark] = std::move(entry);
    }
}

// The caller picks the fallback for its purpose: -1 to detect an unknown name, 99 to sort an
// unknown name behind the known ones.
int index_of(const std::unordered_map<std::string, int>& m, const std::string& k, int dflt) {
    auto it = m.find(k);
    return it == m.end() ? dflt : it->second;
}

// Accepts a null pointer, so a member lookup that found nothing can be passed straight in. Numbers
// held as text, JSON null and non-finite values count as absent.
opt_d num_of(const ojson* v) {
    if (v && v->is_number()) {
        const double d = v->get<double>();
        if (finite(d)) return d;
    }
    return std::nullopt;
}

const char* sign_key(char sg) { return sg == '+' ? "pos" : "neg"; }
const char* mode_key(char d, char sg) {
    if (d == 'X') return sg == '+' ? "modeX" : "modeXn";
    return sg == '+' ? "modeY" : "modeYn";
}

// Sets a member for the length of one trial calculation and puts the old value back after it,
// also when the calculation throws: the case making's trial copies without copying the lists.
class Trial {
public:
    // Holds a reference to the record and the bare key pointer, so both must outlive the trial and
    // the record must not move meanwhile. The old value is moved out rather than copied, which
    // leaves a null that the new value then replaces.
    Trial(ojson& at, const char* key, ojson value) : at_(at), key_(key) {
        auto it = at.find(key);
        had_ = it != at.end();
        if (had_) old_ = std::move(*it);
        at_[key_] = std::move(value);
    }
    ~Trial() {
        // A key that was absent before is erased again, so a trial leaves no extra member behind
        // in the case.
        if (had_) at_[key_] = std::move(old_);
        else at_.erase(key_);
    }
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

private:
    ojson& at_;
    const char* key_;
    bool had_ = false;
    ojson old_;
};

std::optional<CalcResult> try_calculate(const ojson& c) {
    try {
        return calculate(c);
    } catch (const std::exception&) {
        // A trial that fails is skipped; the case's own calculation will report the fault.
        return std::nullopt;
    }
}

}  // namespace

// ---- lists ----------------------------------------------------------------------------------

Ss7Lists make_lists(const Ss7Parsed& P) {
    Ss7Lists out;
    std::map<std::string, std::string> level_fc;
    for (const auto& [k, s] : P.beam_sec.items()) {
        // The first beam read on a level settles that level's concrete; later beams there do not
        // change it. Columns without a grade of their own fall back on this map below, which is
        // why the beams are handled first.
        level_fc.try_emplace(k.level, s.fc);
        std::string dia;
        // The first bar size that is not empty wins, in the order left top, left bottom, right
        // top, centre top. With none given, dia stays an empty string.
        for (const std::string* d : {&s.L.dia_t, &s.L.dia_b, &s.R.dia_t, &s.C.dia_t})
            if (!d->empty()) {
                dia = *d;
                break;
            }
        ojson e{{"bb", s.b}, {"Db", s.D}, {"fc", s.fc}, {"dia", dia}, {"L", end_record(s.L)}, {"R", end_record(s.R)}};
        put_entry(out.beams, s.name, std::move(e), "梁", out.mixed);
    }
    for (const auto& [k, c] : P.col_mem.items()) {
        std::string fc;
        if (c.fc && !c.fc->empty()) {
            fc = *c.fc;
        } else {
            // A column without its own concrete takes that of the beams at its head, then of those
            // at its foot. For storey 2F between 2FL and 3FL, 3FL is asked first. When neither
            // level has a grade, fc stays empty.
            const auto [foot, head] = story_levels(P.levels, k.storey);
            for (const auto& lv : {head, foot}) {
                if (!lv) continue;
                auto it = level_fc.find(*lv);
                if (it != level_fc.end() && !it->second.empty()) {
                    fc = it->second;
                    break;
                }
            }
        }
        put_entry(out.cols, c.name, ojson{{"Dx", num_or_null(c.Dx)}, {"Dy", num_or_null(c.Dy)}, {"fc", fc}}, "柱", out.mixed);
    }
    return out;
}

// Works on whole entries: a mark in both lists takes the fresh record entirely, with no mixing of
// members, and marks found only in the old list survive. An old value that is null or not an
// object counts as an empty list.
ojson merge(const ojson* old, const ojson& fresh) {
    ojson out = old && old->is_object() ? *old : ojson::object();
    if (fresh.is_object())
        for (const auto& [k, v] : fresh.items()) out[k] = v;
    return out;
}

// ---- joints ---------------------------------------------------------------------------------

std::pair<std::optional<std::string>, std::optional<std::string>> story_levels(const std::vector<std::string>& levels,
                                                                               const std::string& storey) {
    // Levels run from the top down, so the entry before the foot is the head. With RFL, 3FL, 2FL,
    // storey "2F" gives foot 2FL and head 3FL. The topmost level has no head, and an unknown
    // storey gives neither.
    const std::string foot = ends_with(storey, "FL") ? storey : storey + "L";
    const auto it = std::find(levels.begin(), levels.end(), foot);
    if (it == levels.end()) return {std::nullopt, std::nullopt};
    if (it == levels.begin()) return {foot, std::nullopt};
    return {foot, *(it - 1)};
}

// Only numbered levels, with or without a leading B, have a storey above: "3FL" gives "3F" and
// "B1FL" gives "B1F". "RFL" leaves "R", which is not a number, so it gives nothing and make_cases
// finds no upper column there.
std::optional<std::string> storey_above(const std::string& level) {
    if (!ends_with(level, "FL")) return std::nullopt;
    std::string_view body(level.data(), level.size() - 2);
    // Basement levels B1FL, B2FL … carry their storey as the numbered levels do.
    if (!body.empty() && body[0] == 'B') body.remove_prefix(1);
    if (!digits(body)) return std::nullopt;
    return chop(level);
}

const Ss7ColMem* col_at(const Ss7Parsed& P, const std::optional<std::string>& storey, const std::string& x,
                        const std::string& y) {
    // An absent storey is passed on as "no column", so the result of storey_above can be handed in
    // unchecked. The pointer refers into P and is valid only while P lives.
    if (!storey) return nullptr;
    return P.col_mem.find({*storey, x, y});
}

// Finds the beam on one side of a joint in two steps: first by the axis names of the beam's ends,
// then, if that fails, by comparing end coordinates with the joint's node. The result also tells
// which end of the beam, L or R, sits at this joint.
std::optional<BeamAt> beam_at(const Ss7Parsed& P, const std::string& level, const std::string& x, const std::string& y,
                              char side) {
    const bool lr = side == 'L' || side == 'R';
    const bool at_end2 = side == 'L' || side == 'D';  // the joint at the beam's end R
    // A beam to the left or right runs along a Y axis frame and is located on it by the X axis;
    // for U and D the roles swap. For the joint X2 / Y1, side L therefore looks up frame Y1 and
    // axis X2 among the second ends.
    const std::string& frame = lr ? y : x;
    const std::string& axis = lr ? x : y;
    const auto& ends = at_end2 ? P.index.ends2 : P.index.ends1;
    if (auto it = ends.find({level, frame, axis}); it != ends.end()) return BeamAt{it->second, at_end2 ? 'R' : 'L'};
    // The fallback by position needs the joint's own coordinates; without a node the side counts
    // as having no beam.
    const Point* node = P.nodes.find({level, x, y});
    if (!node) return std::nullopt;
    const auto& sides = at_end2 ? P.index.side2 : P.index.side1;
    auto it = sides.find({level, lr, axis});
    if (it == sides.end()) return std::nullopt;
    for (const BeamKey& k : it->second) {
        opt_d len;
        // The length from the geometry record has priority and the member record is the
        // substitute. If neither exists, len stays empty and beam_ends decides whether the ends
        // can still be placed.
        if (const auto* g = P.beam_geo.find(k)) len = g->len;
        else if (const auto* m = P.beam_mem.find(k)) len = m->len;
        const auto e = beam_ends(P, k, len);
        if (!e) continue;
        const Point& p = at_end2 ? e->second : e->first;
        // An end less than 1.0 coordinate unit from the node counts as meeting the joint, and the
        // first such candidate is taken.
        if (std::hypot(p.x - node->x, p.y - node->y) < 1.0) return BeamAt{k, at_end2 ? 'R' : 'L'};
    }
    return std::nullopt;
}

// Takes the foot and head of every column as candidates, keeps those that have a column below (or
// lie on the lowest level) and at least one beam, and returns them sorted by level from the top,
// then Y axis, then X axis.
std::vector<Joint> joints(const Ss7Parsed& P) {
    std::vector<Joint> cand;
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (const auto& [k, c] : P.col_mem.items()) {
        const auto [foot, head] = story_levels(P.levels, k.storey);
        // Columns stacked on one another share a level, so the set keeps a joint from being listed
        // both as the head of one and the foot of the next.
        for (const auto& lv : {foot, head})
            if (lv && seen.insert({*lv, k.x, k.y}).second) cand.push_back({*lv, k.x, k.y});
    }
    std::vector<Joint> out;
    const int n = int(P.levels.size());
    for (const Joint& j : cand) {
        const int i = index_of(P.index.level_at, j.level, -1);
        if (i < 0) continue;
        const bool lowest = i == n - 1;
        // The column below stands on the next level down and is named after it: for a joint on 3FL
        // with 2FL next in the list, the storey looked up is "2F".
        const bool below = i + 1 < n && P.col_mem.contains({chop(P.levels[size_t(i + 1)]), j.x, j.y});
        if (!lowest && !below) continue;
        bool beam = false;
        for (char s : {'L', 'R', 'U', 'D'})
            if (beam_at(P, j.level, j.x, j.y, s)) {
                beam = true;
                break;
            }
        if (beam) out.push_back(j);
    }
    std::stable_sort(out.begin(), out.end(), [&](const Joint& a, const Joint& b) {
        auto key = [&](const Joint& j) {
            // Names missing from the index get 99 and so follow those with smaller positions. The
            // sort is stable, so joints with equal keys keep the order in which the columns were
            // read.
            return std::tuple{index_of(P.index.level_at, j.level, 99), index_of(P.index.y_at, j.y, 99),
                              index_of(P.index.x_at, j.x, 99)};
        };
        return key(a) < key(b);
    });
    return out;
}

// ---- cases ----------------------------------------------------------------------------------

void apply_short(const Ss7Parsed& P, ojson& c, const Joint& j) {
    // Collects the comparison record locally while the usable values go into the inputs. The beams
    // of the case must already be set, since b1 is written only to sides where a beam is present.
    ojson ss7 = ojson::object();
    for (char d : {'X', 'Y'}) {
        const ojson* rec = P.short_.find({j.level, j.x, j.y, d});
        if (!rec) continue;
        const DirSides s = dir_sides(d);
        for (char side : {s.left, s.right})
            if (beam_present(c, side))
                if (auto b1 = num_of(member(*rec, "b1"))) c[std::string(1, side)]["b1"] = *b1;
        for (const char* sg : {"pos", "neg"})
            if (auto qd = num_of(member(member(*rec, sg), "QD"))) c[std::string(1, d)][sg]["QD"] = *qd;
        // The whole record is kept besides the values copied out of it, because _short_slab later
        // reads the yield moments from it.
        ss7["short"][std::string(1, d)] = *rec;
    }
    for (char d : {'X', 'Y'})
        for (char sg : {'+', '-'})
            if (const ojson* g = P.gua.find({j.level, j.x, j.y, d, sg})) ss7["gua"][std::string(1, d)][sign_key(sg)] = *g;
    // Only what SS7 gave: a joint without SS7 results carries no comparison record.
    if (!ss7.empty()) c["ss7"] = std::move(ss7);
}

// Works in two stages. First the failure mode of each direction and sign is set, along with the
// loads for column failure. Then, for the beam failure entries, the slab attachment is worked out
// backwards from the Tu that SS7 reports.
void apply_gua(const Ss7Parsed& P, ojson& c, const Joint& j) {
    struct Entry {
        char d, sg;
        const ojson* rec;
    };
    std::vector<Entry> entries;
    for (char d : {'X', 'Y'})
        for (char sg : {'+', '-'})
            if (const ojson* g = P.gua.find({j.level, j.x, j.y, d, sg})) entries.push_back({d, sg, g});
    if (entries.empty()) return;
    bool column = false;
    for (const auto& e : entries) {
        const bool col = text(member(*e.rec, "mode")) == "柱";
        c[mode_key(e.d, e.sg)] = col ? "柱" : "梁";
        if (!col) continue;
        column = true;
        // Forces and moments take the sign of the loading direction: a Tu of 300 under negative
        // loading is stored as -300. The heights hc and hc2 keep their sign. A value missing from
        // the record becomes 0.
        const double k = e.sg == '+' ? 1.0 : -1.0;
        auto v = [&](const char* key) { return num_of(member(*e.rec, key)).value_or(0.0); };
        ojson& load = c[std::string(1, e.d)][sign_key(e.sg)];
        load["Tu"] = k * v("Tu");
        load["Tu2"] = k * v("Tu2");
        load["hc"] = v("hc");
        load["hc2"] = v("hc2");
        // The tool's negative-loading Mb belongs to the right beam, SS7's Mb to the left.
        load["Mb"] = k * (e.sg == '+' ? v("Mb") : v("Mb2"));
        load["Mb2"] = k * (e.sg == '+' ? v("Mb2") : v("Mb"));
    }
    // The loads written above are direct inputs, so the switch for them goes on as soon as one
    // direction fails in the column.
    if (column) c["use_ov"] = true;

    // The yield force of the slab bars within 1 m on one side, always with SD295.
    std::string sdia = trimmed(text(member(c, "sdia")));
    if (sdia.empty()) sdia = "D13";
    const opt_d a1 = slab_area(sdia);
    opt_d spit;
    try {
        spit = real(member(c, "spit"), "スラブ筋ピッチ");
    } catch (const InputError&) {
        // A slab pitch that cannot be read ends only the slab judgement; the modes and loads
        // written above stay in the case.
        return;
    }
    // An empty or zero pitch falls back to 200, which also keeps the division below from dividing
    // by zero.
    if (!spit || *spit == 0.0) spit = 200.0;
    if (!a1) return;
    // Bar area per metre times strength, scaled down by 1000. An area of 127 at a pitch of 200
    // gives 127 * 1000 / 200 = 635 before the strength is applied.
    const double ts1 = *a1 * 1000.0 / *spit * sigma("SD295") / 1000.0;
    if (!(ts1 > 0) || !finite(ts1)) return;

    for (const auto& e : entries) {
        if (text(member(c, mode_key(e.d, e.sg))) == "柱") continue;
        const opt_d tu = num_of(member(*e.rec, "Tu"));
        if (!tu || *tu == 0.0) continue;
        const DirSides s = dir_sides(e.d);
        // Positive loading is judged on the left beam and negative loading on the right one,
        // matching beamL and beamR picked from the result below.
        const char side = e.sg == '+' ? s.left : s.right;
        if (!beam_present(c, side)) continue;
        const std::string key(1, side);
        std::optional<CalcResult> r;
        {
            // The case-level member first: setting it cannot move the beam record under the
            // second trial (a missing key would be inserted into the case's member list).
            Trial ov(c, "use_ov", false);
            // With direct inputs off and no slab, the calculated Tu_c holds the tension without
            // slab bars. Both trials end with this block, the slab first, so the case is back in
            // its former state before a judged slab is written.
            Trial slab(c[key], "slab", "なし");
            r = try_calculate(c);
        }
        if (!r) continue;
        const auto& dr = e.d == 'X' ? r->X : r->Y;
        if (!dr) continue;
        const double bars_T = (e.sg == '+' ? dr->gua_pos : dr->gua_neg).Tu_c;
        const auto& main = e.sg == '+' ? dr->beamL : dr->beamR;
        const double fac = main ? main->fac : 1.0;
        // The tension left after the main bars, counted in slab sides. With |Tu| 500, bars 380 and
        // 60 per side, n is (500 - 380) / 60 = 2, so both sides carry a slab.
        const double n = (std::fabs(*tu) - bars_T) / (ts1 * fac);
        if (!finite(n)) continue;
        const double whole = std::round(n);
        // Accepted only within 0.15 of 0, 1 or 2: n = 1.9 gives 2, while n = 1.5 leaves the slab
        // as it was. A slight negative such as -0.1 rounds to negative zero, which passes the test
        // and gives index 0.
        if (whole >= 0 && whole <= 2 && std::fabs(n - whole) <= 0.15) c[key]["slab"] = SLAB_SIDES[size_t(whole)];
    }
}

namespace {

// The defaulted comparison orders by level, x and y, which is what lets the struct serve as a map
// key in _far_slab.
struct TitleKey {
    std::string level, x, y;
    auto operator<=>(const TitleKey&) const = default;
};

// Splits a title in the form make_cases writes, such as "3FL / X2 / Y1", at its first two
// separators. The 3 is the length of " / ". A title with fewer separators gives nothing and the
// case is passed over.
std::optional<TitleKey> title_key(const ojson& c) {
    const std::string t = text(member(c, "title"));
    const size_t a = t.find(" / ");
    if (a == std::string::npos) return std::nullopt;
    const size_t b = t.find(" / ", a + 3);
    if (b == std::string::npos) return std::nullopt;
    return TitleKey{t.substr(0, a), t.substr(a + 3, b - a - 3), t.substr(b + 3)};
}

}  // namespace

// For each beam, finds the case at its other end and records that end's slab when it differs from
// the one here. It reads slab and writes only slab_far, so the order of the cases does not affect
// the result.
void _far_slab(const Ss7Parsed& P, std::vector<ojson>& cases) {
    std::map<TitleKey, size_t> at;
    for (size_t i = 0; i < cases.size(); ++i)
        if (auto k = title_key(cases[i])) at.try_emplace(*k, i);
    for (auto& c : cases) {
        const auto tk = title_key(c);
        if (!tk) continue;
        for (char side : {'L', 'R', 'U', 'D'}) {
            if (!beam_present(c, side)) continue;
            const auto ba = beam_at(P, tk->level, tk->x, tk->y, side);
            if (!ba) continue;
            // If the beam's end R is at this joint, the other joint is at its first axis a1,
            // otherwise at a2.
            const std::string& other = ba->end == 'R' ? ba->key.a1 : ba->key.a2;
            TitleKey far;
            char far_side;
            if (side == 'L' || side == 'R') {
                far = {tk->level, other, ba->key.frame};
                // Seen from the far joint the beam lies on the opposite side. A beam from X1 to X2
                // is on side L of X2 with its end R there, so at X1 it is found on side R. For U
                // and D the same holds with the axes swapped.
                far_side = ba->end == 'R' ? 'R' : 'L';
            } else {
                far = {tk->level, ba->key.frame, other};
                far_side = ba->end == 'R' ? 'U' : 'D';
            }
            auto it = at.find(far);
            if (it == at.end()) continue;
            const ojson& fc = cases[it->second];
            if (!beam_present(fc, far_side)) continue;
            const ojson& fb = *member(fc, std::string_view(&far_side, 1));
            ojson& b = c[std::string(1, side)];
            // The far slab is taken over only when both cases name the same beam on those sides.
            if (trimmed(text(member(fb, "name"))) != trimmed(text(member(b, "name")))) continue;
            const ojson* fs = member(fb, "slab");
            const ojson* ms = member(b, "slab");
            // slab_far is written only when the two ends differ; a beam with the same slab at both
            // ends gets no such member.
            if (fs && (!ms || *fs != *ms)) b["slab_far"] = *fs;
        }
    }
}

// Decides by vote whether the short-term yield moments leave out the slab bars. Each direction
// with an SS7 record is calculated both ways, and the variant nearer to the SS7 value gets the
// vote.
void _short_slab(std::vector<ojson>& cases) {
    int without = 0, with = 0;
    for (auto& c : cases) {
        const ojson* sh = member(member(c, "ss7"), "short");
        for (char d : {'X', 'Y'}) {
            const ojson* rec = member(sh, std::string_view(&d, 1));
            if (!rec) continue;
            std::optional<CalcResult> ra, rb;
            {
                Trial t(c, "slab_none_s", false);
                ra = try_calculate(c);
            }
            {
                Trial t(c, "slab_none_s", true);
                rb = try_calculate(c);
            }
            if (!ra || !rb) continue;
            const auto& da = d == 'X' ? ra->X : ra->Y;
            const auto& db = d == 'X' ? rb->X : rb->Y;
            if (!da || !db) continue;
            const std::array<std::tuple<const char*, opt_d, opt_d>, 2> pairs{
                {{"pos", da->short_pos.MyL, db->short_pos.MyL}, {"neg", da->short_neg.MyR, db->short_neg.MyR}}};
            for (const auto& [sg, a, b] : pairs) {
                const opt_d v = num_of(member(member(*rec, sg), std::string_view(sg[0] == 'p' ? "MyL" : "MyR")));
                // When the two variants differ by less than 1.0 the slab bars make no visible
                // difference, so the comparison casts no vote.
                if (!v || !a || !b || std::fabs(*a - *b) < 1.0) continue;
                // With 500 including the slab bars, 430 without them and 440 from SS7, the
                // distances are 60 and 10, so the vote is for without. Equal distances count as
                // with.
                if (std::fabs(*b - *v) < std::fabs(*a - *v)) ++without;
                else ++with;
            }
        }
    }
    // The outcome applies to all cases together, and only a strict majority switches the slab bars
    // off; a tie leaves the cases as they are.
    if (without > with)
        for (auto& c : cases) c["slab_none_s"] = true;
}

// Builds one case per joint on top of base: columns first, then the four beams, then the SS7
// values that write into those beams. The two slab passes at the end need the finished set of
// cases.
std::vector<ojson> make_cases(const Ss7Parsed& P, const ojson& base, CaseNotes* notes) {
    std::vector<ojson> out;
    const bool with_nodes = !P.nodes.empty();
    for (const Joint& j : joints(P)) {
        const int i = index_of(P.index.level_at, j.level, -1);
        std::optional<std::string> below;
        if (i >= 0 && size_t(i + 1) < P.levels.size() && ends_with(P.levels[size_t(i + 1)], "FL"))
            below = chop(P.levels[size_t(i + 1)]);
        const Ss7ColMem* cu = col_at(P, storey_above(j.level), j.x, j.y);
        const Ss7ColMem* cl = col_at(P, below, j.x, j.y);
        if (!cu && !cl) continue;
        ojson c = new_case(j.level + " / " + j.x + " / " + j.y, &base);
        // The lower column gives the mark and section where it exists; the upper one stands in
        // only where there is no column below.
        const Ss7ColMem* col = cl ? cl : cu;
        c["col_name"] = col->name;
        c["up_none"] = cu == nullptr;
        c["dn_none"] = cl == nullptr;
        c["hu"] = cu ? cu->len.value_or(0.0) : 0.0;
        c["hl"] = cl ? cl->len.value_or(0.0) : 0.0;
        if (notes) {
            // A column without a length gets height 0 in the case and is noted here, so that
            // cases_step can ask the user to enter it.
            if (cu && !cu->len) notes->no_height.insert({*storey_above(j.level), j.x, j.y});
            if (cl && !cl->len) notes->no_height.insert({*below, j.x, j.y});
        }
        c["sec_direct"] = false;
        c["sec_direct_b"] = false;
        c["use_ov"] = false;
        c["Dx"] = col->Dx.value_or(0.0);
        c["Dy"] = col->Dy.value_or(0.0);
        std::vector<std::string> skew;
        for (char side : {'L', 'R', 'U', 'D'}) {
            const auto ba = beam_at(P, j.level, j.x, j.y, side);
            if (!ba) {
                c[std::string(1, side)] = new_beam(true);
                continue;
            }
            ojson b = new_beam(false);
            std::string gname;
            opt_d len;
            std::pair<opt_d, opt_d> face;
            if (const auto* g = P.beam_geo.find(ba->key)) {
                gname = g->name, len = g->len, face = g->face;
            } else if (const auto* m = P.beam_mem.find(ba->key)) {
                gname = m->name, len = m->len, face = m->face;
            }
            const Ss7BeamSec* sec = P.beam_sec.find(ba->key);
            // The section record's name has priority over the one from geometry or member data,
            // since it is the mark under which make_lists stored the beam.
            b["name"] = sec ? sec->name : gname;
            if (len) {
                b["span"] = *len;
                if (face.first && face.second) {
                    // The clear length needs both face distances: a span of 6000 with 350 and 400
                    // gives 5250. The stored face is the one at this joint, so the second value
                    // for end R and the first for end L.
                    b["Lf"] = *len - *face.first - *face.second;
                    b["face"] = ba->end == 'R' ? *face.second : *face.first;
                }
            } else if (notes) {
                notes->no_length.insert(ba->key);
            }
            if (sec) {
                b["bb"] = sec->b;
                b["Db"] = sec->D;
            }
            if (const double* cs = P.incl.find(ba->key)) {
                b["cos"] = round_half_even(*cs, 4);
                // The equals sign marks a cosine read with node coordinates present; without any
                // nodes the note shows it as approximate.
                skew.push_back(text(member(b, "name")) + "（cosθ" + (with_nodes ? "＝" : "≒") + fmt_fixed(*cs, 3) + "）");
                if (const auto e = beam_ends(P, ba->key, len)) {
                    // The end at the joint and the far end are told apart first, because the side
                    // of the skew depends on where the far end lies relative to the joint: a
                    // smaller y is 下側 for L and R, a smaller x is 左側 for U and D.
                    const Point& jn = ba->end == 'R' ? e->second : e->first;
                    const Point& fn = ba->end == 'R' ? e->first : e->second;
                    if (side == 'L' || side == 'R') b["skew_side"] = fn.y < jn.y ? "下側" : "上側";
                    else b["skew_side"] = fn.x < jn.x ? "左側" : "右側";
                }
            }
            // Starts at 0; apply_short replaces it where the SS7 short-term record has a value, so
            // this must come before that call.
            b["b1"] = 0.0;
            c[std::string(1, side)] = std::move(b);
        }
        if (!skew.empty()) {
            std::string note = "軸振れの梁 ";
            for (size_t k = 0; k < skew.size(); ++k) note += (k ? "・" : "") + skew[k];
            c["skew_note"] = note;
        }
        apply_short(P, c, j);
        apply_gua(P, c, j);
        out.push_back(std::move(c));
    }
    // Runs after the loop because it compares slabs that apply_gua has set in different cases.
    // _short_slab follows, since its vote is taken over the whole set and its calculations use
    // those slabs.
    _far_slab(P, out);
    _short_slab(out);
    return out;
}

// ---- the command's steps --------------------------------------------------------------------

const char* const SS7_ITEMS_MSG =
    "SS7 の結果を CSV 出力してから読込んでください。\n"
    "\n"
    "必要な出力項目\n"
    "　2.4. 節点座標（構造心）\n"
    "　2.7.1. 梁\n"
    "　3.1. 部材剛性（梁）\n"
    "　3.3. 部材剛性（柱）\n"
    "　7.3.20. RC接合部（短期時）\n"
    "　14.1.23. RC接合部（保証設計）\n"
    "\n"
    "1つのファイルにまとめても、項目ごとの複数ファイルでも読込めます。\n"
    "（2.4 は梁の角度＝軸振れ、7.3.20 は梁の寄り b1・柱の QD、14.1.23 は崩壊形・柱崩壊の Tu・Mb・\n"
    "　スラブの取付きに使います。7.3.20・14.1.23 の値は画面の計算結果に「SS7」の行で並べて表示します）";

Ss7Read read_ss7(const QStringList& paths) {
    Ss7Read r;
    r.P = parse(paths);
    r.lists = make_lists(r.P);
    return r;
}

namespace {

std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
    return s;
}

// Counts the marks that merge will overwrite, whether or not their contents change.
int shared_marks(const ojson* old, const ojson& fresh) {
    int n = 0;
    if (!old || !old->is_object()) return 0;
    for (const auto& [k, v] : fresh.items())
        if (old->contains(k)) ++n;
    return n;
}

// Tells whether the import may replace the case list instead of merging into it. Only titles are
// compared: each must begin with SS7 or サンプル or equal a sample's title. An open file rules
// replacement out, and an empty list without one allows it.
bool untouched_samples(const std::vector<ojson>& cases, bool path_open) {
    if (path_open) return false;
    static const std::vector<ojson> samples = sample_cases();
    for (const auto& c : cases) {
        const std::string t = text(member(c, "title"));
        if (t.rfind("SS7", 0) == 0 || t.rfind("サンプル", 0) == 0) continue;
        if (std::none_of(samples.begin(), samples.end(), [&](const ojson& s) { return text(member(s, "title")) == t; }))
            return false;
    }
    return true;
}

}  // namespace

// Prepares the merged lists and the message without touching the shown case; the caller applies
// the result.
ListsStep lists_step(const Ss7Read& r, const ojson& shown) {
    ListsStep s;
    const ojson* oc = member(shown, "col_list");
    const ojson* ob = member(shown, "beam_list");
    s.upd = shared_marks(oc, r.lists.cols) + shared_marks(ob, r.lists.beams);
    s.cols = merge(oc, r.lists.cols);
    s.beams = merge(ob, r.lists.beams);
    s.msg = "柱リスト " + std::to_string(r.lists.cols.size()) + " 件・梁リスト " + std::to_string(r.lists.beams.size()) +
            " 件を読込みました。";
    if (s.upd > 0) s.msg += "（符号が同じ " + std::to_string(s.upd) + " 件は情報を更新）";
    if (!r.P.missing.empty()) s.msg += "\n\nCSV に無い出力項目：" + join(r.P.missing, "、");
    return s;
}

CasesStep cases_step(const Ss7Read& r, const ListsStep& lists, const std::vector<ojson>& old, const ojson& shown,
                     bool path_open, size_t njoints) {
    CasesStep s;
    // The new cases are built from a copy of the shown case that already holds the merged lists,
    // so the trial calculations see the imported sections.
    ojson base = shown;
    base["col_list"] = lists.cols;
    base["beam_list"] = lists.beams;
    CaseNotes notes;
    std::vector<ojson> cases = make_cases(r.P, base, &notes);
    if (cases.empty()) {
        s.merged = old;
        // An index of -1 signals that no case was made; merged then carries the old cases
        // unchanged.
        s.shown = -1;
        s.msg = lists.msg + "\n\n検討箇所 " + std::to_string(njoints) +
                " 箇所のいずれにも SS7 の柱（上下）が無いため、データは作成しませんでした。柱リスト・梁リストは読込みました。";
        return s;
    }

    int skew = 0, nslab = 0, ncol = 0;
    for (const auto& c : cases) {
        if (member(c, "skew_note")) ++skew;
        // Counts the beams whose slab is anything other than 片側, the figure the message reports as
        // judged from Tu.
        for (char side : SIDES)
            if (beam_present(c, side) && text(member(*member(c, std::string_view(&side, 1)), "slab")) != "片側") ++nslab;
        for (const char* k : {"modeX", "modeXn", "modeY", "modeYn"})
            if (text(member(c, k)) == "柱") ++ncol;
    }
    // The new cases share one base and _short_slab sets the flag on all or none of them, so the
    // first case speaks for the rest.
    const bool none_s = flag(member(cases.front(), "slab_none_s"));
    // The count is taken now because the cases are moved into the merged list below.
    const size_t made = cases.size();

    if (untouched_samples(old, path_open)) {
        s.merged = std::move(cases);
        for (size_t i = 0; i < s.merged.size(); ++i) s.fresh.push_back(i);
    } else {
        s.merged = old;
        std::map<std::string, size_t> first_of;
        // When old titles repeat, the first one stands for the title, so a new case replaces that
        // one and later duplicates stay untouched.
        for (size_t i = 0; i < s.merged.size(); ++i) first_of.try_emplace(text(member(s.merged[i], "title")), i);
        for (auto& c : cases) {
            const std::string t = text(member(c, "title"));
            auto it = first_of.find(t);
            if (it != first_of.end()) {
                s.merged[it->second] = std::move(c);
                s.fresh.push_back(it->second);
            } else {
                // A title just added is registered too, so another new case with the same title
                // replaces it instead of being appended. The index is read before push_back and is
                // therefore the position the case will take.
                first_of.emplace(t, s.merged.size());
                s.fresh.push_back(s.merged.size());
                s.merged.push_back(std::move(c));
            }
        }
    }
    // The first case titled as the first new case: the new case itself, put where that title
    // stood first.
    s.shown = int(s.fresh.front());

    // The message lines follow what was found: each SS7 table has one line for when it was read
    // and another telling the user what to enter when it was not. The remaining notes appear only
    // when they have something to report.
    std::vector<std::string> lines;
    if (!r.P.gua.empty())
        lines.push_back("・14.1.23.RC接合部から：崩壊形（加力方向ごと）、柱崩壊 " + std::to_string(ncol) +
                        " 件の Tu・Mb・hc は SS7 の値を直接入力、スラブ筋の取付き（なし・両側）" + std::to_string(nslab) +
                        " 件を Tu から判定");
    else
        lines.push_back("・崩壊形は梁崩壊（14.1.23.RC接合部が無いため）。柱崩壊の箇所は崩壊形と柱の Tu・Mb を入力");
    if (!r.P.short_.empty())
        lines.push_back("・7.3.20.RC接合部（短期時）から：梁の寄り b1、柱の短期設計用せん断力 QD");
    else
        lines.push_back("・梁の寄り（b1）は 0（梁の側面を柱面に合わせる）。柱の短期設計用せん断力 QD は入力してください");
    if (none_s) lines.push_back("・一次設計の梁の My はスラブ筋を考慮しない（7.3.20 の My から判定。共通条件で変更可）");
    if (skew > 0) lines.push_back("・軸振れ（傾いた梁）" + std::to_string(skew) + " 箇所：cosθ・傾きの側を節点座標から入力");
    if (!r.P.gua.empty() || !r.P.short_.empty()) lines.push_back("・SS7 の値は計算結果の表に「SS7」の行で表示（画面のみ）");
    if (!notes.no_length.empty())
        lines.push_back("・長さの無い梁 " + std::to_string(notes.no_length.size()) + " 本：スパン ℓb は 6000（入力してください）");
    if (!notes.no_height.empty())
        lines.push_back("・長さの無い柱 " + std::to_string(notes.no_height.size()) +
                        " 本：柱の高さ hu・hl は 0（入力してください）");
    if (!r.lists.mixed.empty())
        lines.push_back("・符号が同じで断面の異なる部材 " + join(r.lists.mixed, "、") +
                        "：リストは最後に読んだ断面（その符号の箇所は断面を確かめてください）");
    lines.push_back("・仕口部の帯筋は入力してください");
    s.msg = std::to_string(made) + " 箇所のデータを作成しました（表題：階 / X軸 / Y軸）。\n読込んだ出力項目：" +
            join(r.P.found, "、") + "\n\n" + join(lines, "\n");
    return s;
}

}  // namespace torvi::rcjoint
