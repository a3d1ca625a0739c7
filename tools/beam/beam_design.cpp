/*
 * Judges the analysed spans of a beam case and chooses bars for them. calculate runs rc_analyze,
 * adds the section check of each span and gathers the messages and the overall verdict.
 * need_with_rows searches the bars and stirrup spacing that one span requires; auto_rebar runs it
 * for each target, groups spans that can share an arrangement, merges the groups down to the
 * allowed number and writes bars and marks back into the cases. Both sides of that work split a
 * total into layers with layer_counts, so they must use the same number of bars per layer.
 */
#include "tools/beam/beam_design.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "common/conditions/judge.h"
#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::beam {

// ---- calculation ----------------------------------------------------------------------

namespace {

// The section figures the tables and the report show (the analysis checks its own).
void check_finite(const RcSpanResult& r) {
    if (!r.sec) return;
    entry::FiniteCheck fin;
    for (const PositionCheck& p : r.sec->pos)
        fin({p.dt, p.d, p.j, p.at, p.ac, p.dc, p.Ma, p.ratio, p.pw, p.pt})(p.M)(p.Q)(p.xn)(p.mcr)(p.QA)(p.q_ratio)(p.alpha);
    fin({r.sec->alpha, r.sec->fc, r.sec->ft, r.sec->fs, r.sec->wft});
    fin.require();
}

}  // namespace

BeamCalcResult calculate(ojson& c) {
    std::vector<SpanResult> rs = rc_analyze(c);
    BeamCalcResult out;
    const bool do_section = flag_or(c, "do_section", true);
    for (size_t i = 0; i < rs.size(); ++i) {
        RcSpanResult r;
        // Moves the analysis part into the larger result. rs[i] is spent after this, so the steps
        // below must read r.
        static_cast<SpanResult&>(r) = std::move(rs[i]);
        const int s = static_cast<int>(i);
        if (do_section) r.sec = section_check(c, s, r);
        // The limit 0.004 is 1/250, and a depth ratio above 1/10 excuses a span from it. A dL of
        // 0.005 fails with DL 0.08 but passes with DL 0.12.
        r.d_ok = r.dL <= 0.004 || r.DL > 0.1;
        const std::string name = span_name(c, s);
        if (r.sec) {
            std::string failed;
            for (const auto& [label, ok] : r.sec->checks)
                if (!ok) failed += (failed.empty() ? "" : "、") + label;
            if (!failed.empty()) {
                out.all_ok = false;
                out.info.push_back(name + "：NG（" + failed + "）");
            }
        }
        // An excused span leaves a note without clearing all_ok, so info may hold text although
        // everything passed.
        if (r.dL > 0.004) {
            if (r.DL > 0.1) {
                out.info.push_back(name + "：δ/L>1/250（D/L>1/10 のため告示の確認は省略可）");
            } else {
                out.all_ok = false;
                out.info.push_back(name + "：たわみ NG（δ/L>1/250）");
            }
        }
        check_finite(r);
        out.spans.push_back(std::move(r));
    }
    return out;
}

ojson to_json(const RcSpanResult& r, bool with_curves) {
    // The cast selects the overload for the base part; without it this function would call itself
    // without end.
    ojson j = to_json(static_cast<const SpanResult&>(r), with_curves);
    // The key is written even when no section check was made, with null as its value.
    j["sec"] = r.sec ? to_json(*r.sec) : ojson(nullptr);
    j["d_ok"] = r.d_ok;
    return j;
}

ojson to_json(const BeamCalcResult& r, bool with_curves) {
    ojson j = ojson::object();
    j["spans"] = ojson::array();
    for (const auto& s : r.spans) j["spans"].push_back(to_json(s, with_curves));
    j["all_ok"] = r.all_ok;
    j["info"] = r.info;
    return j;
}

// ---- bars per layer -------------------------------------------------------------------

const ojson AUTO_REBAR_DEFAULT = {
    {"rows", {{250, 2}, {300, 3}, {400, 4}, {500, 5}, {600, 6}, {700, 7}, {800, 8}, {900, 9}, {1000, 10}}},
    {"kinds", 2},
    {"prefix", "FB"},
    {"prefix_cant", "FCB"},
    {"start", 1},
    {"target", "this"},
};

namespace {

// Unreadable, non-finite and other kinds of values give nullopt instead of an error, which lets
// per_layer_rows pass over a half-filled table row.
std::optional<double> read_number(const ojson& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return finite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

// A decimal must be whole: 3.0 gives 3, while 3.5 is refused and not cut, unlike in whole_setting.
std::optional<long long> read_whole(const ojson& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (finite(d) && d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (v.is_string()) return parse_int(QString::fromStdString(v.get<std::string>()));
    return std::nullopt;
}

// A whole-number setting: empty or missing gives the fallback; a decimal is truncated.
long long whole_setting(const ojson& setting, const char* key, long long fallback) {
    if (!setting.is_object()) return fallback;
    auto it = setting.find(key);
    if (it == setting.end() || it->is_null()) return fallback;
    if (it->is_string() && trim_blanks(QString::fromStdString(it->get<std::string>())).isEmpty()) return fallback;
    const auto v = read_number(*it);
    // Unreadable text and values beyond 1e9 take the fallback too. The bound also lets auto_rebar
    // narrow the number of kinds to int without loss.
    if (!v || std::fabs(*v) > 1e9) return fallback;
    return static_cast<long long>(std::trunc(*v));
}

// Picks the row with the greatest width that does not exceed B, whatever the order of the rows. In
// the default table B 550 takes the row of 500 and gives 5, and B 200 matches nothing. Among equal
// widths the first row wins.
std::optional<int> per_layer_rows(const ojson* rows, double B) {
    if (!rows || !rows->is_array()) return std::nullopt;
    std::optional<double> best_w;
    std::optional<int> best_n;
    for (const auto& row : *rows) {
        if (!row.is_array() || row.size() < 2) continue;
        const auto w = read_number(row[0]);
        const auto n = read_whole(row[1]);
        if (!w || !n || *n <= 0 || *n > 1000) continue;
        // The small tolerance lets a width that equals B except for rounding still count as
        // reached.
        if (*w > B + 1e-9) continue;
        if (!best_w || *w > *best_w) {
            best_w = *w;
            best_n = static_cast<int>(*n);
        }
    }
    return best_n;
}

const ojson* rows_of(const ojson& c) {
    auto ar = c.find("auto_rebar");
    if (ar == c.end() || !ar->is_object()) return nullptr;
    auto rows = ar->find("rows");
    return rows == ar->end() ? nullptr : &*rows;
}

int max_per_layer_for(const ojson& c, double B, const std::string& bar, const ojson* rows) {
    if (auto n = per_layer_rows(rows, B); n && *n >= 1) return *n;
    const double P = layer_pitch(bar, &c);
    // The smaller of the top and bottom distances is used for both sides, which gives the larger
    // fit.
    const double dt = std::min(dt1_of(c, true), dt1_of(c, false));
    // One bar more than the pitches that fit between the outer bars: B 550, a distance of 108 and
    // a pitch of 100 give floor(3.34) + 1 = 4.
    const double fit = std::floor((B - 2.0 * dt) / P) + 1.0;
    // A pitch of 0 makes fit infinite or not a number. Both give the lower bound 2 and so stay
    // away from the clamp and the cast.
    if (!finite(fit)) return 2;
    return static_cast<int>(std::clamp(fit, 2.0, 1000.0));
}

}  // namespace

std::optional<int> per_layer_setting(const ojson& c, double B) { return per_layer_rows(rows_of(c), B); }

// Uses the table stored in the case, whereas auto_rebar prefers the rows of the setting it is
// given.
int max_per_layer(const ojson& c, int s) {
    const double B = required_number(spans_of(c).at(static_cast<size_t>(s)), "B", "梁幅 B");
    return max_per_layer_for(c, B, main_bar(c, s), rows_of(c));
}

// Fills the first two layers up to m and leaves the rest to the third: 12 bars at 5 per layer give
// 5, 5, 2. The third layer is not limited, so 17 would give 5, 5, 7; the search in need_with_rows
// therefore stops at 3 * m.
Counts layer_counts(int n, int m) {
    const int a = std::min(n, m);
    const int b = std::min(n - a, m);
    return {a, b, n - a - b};
}

// ---- required bars of one span --------------------------------------------------------

namespace {

// The required bars with the bars-per-layer rows given (those of the arrangement being run).
SpanNeed need_with_rows(const ojson& c, int i, const SpanResult& r, int nmin, const ojson* rows) {
    // Works on a trial section in two passes: first the main bars at each position, then the
    // stirrup spacing. The second pass checks the whole section, so the bars have to be settled
    // before it.
    SectionInput in = section_base(c, i, true);
    SpanNeed need;
    const int m = max_per_layer_for(c, in.B, in.bar, rows);
    // A table row for this width also sets the least number of bars. With 5 per layer the search
    // starts at a full first layer of 5, not at 2.
    nmin = std::max(nmin, per_layer_rows(rows, in.B).value_or(0));
    const ojson& sp = spans_of(c)[i];
    int legs = 2;
    if (auto st = sp.find("st"); st != sp.end() && st->is_array() && !st->empty() && (*st)[0].is_array() &&
                                 !(*st)[0].empty())
        legs = lay3(ojson::array({(*st)[0][0]}))[0];
    // The leg count comes from the first position of the span and holds for all three. A missing
    // row, or a stored 0 or 1, gives 2.
    const int nst = std::max(2, legs);
    const double st_max = number_or(c, "st_max", 200.0, "スタラップの最大間隔");
    const double st_min = number_or(c, "st_min", 100.0, "スタラップの最小間隔");
    // An entry left blank reads as 0 and is refused here. The negated comparison would refuse a
    // NaN as well.
    if (!(st_max > 0) || !(st_min > 0))
        throw InputError("スタラップの間隔（最小・最大）は正の値を入力してください");
    // The trial steps 25 mm down from the largest spacing: a spacing beyond any beam would
    // never reach the smallest.
    entry::at_most(st_max, entry::sane::SECTION_MM, "スタラップの最大間隔");
    if (st_min > st_max) throw InputError("スタラップの間隔は最小を最大以下としてください");
    // Both faces start with the least bars and the widest spacing. A face that no moment calls on
    // keeps this start.
    for (int p = 0; p < 3; ++p) {
        in.top[p] = layer_counts(nmin, m);
        in.bot[p] = layer_counts(nmin, m);
        in.st[p] = {nst, st_max};
    }
    const DesignForces f = design_forces(r);
    for (int p = 0; p < 3; ++p) {
        if (!f.M[p]) continue;
        // A positive moment leads to the top bars and a negative one to the bottom bars. A moment
        // of exactly 0 goes to the bottom at the middle position and to the top at the ends.
        const bool top = p == 1 ? *f.M[p] > 0 : *f.M[p] >= 0;
        Counts& face = top ? in.top[p] : in.bot[p];
        bool passed = false;
        // Adds one bar at a time up to three full layers: with 5 per layer and a start of 5, it
        // tries 5 to 15. The first total that passes is kept; if none does, the face is left with
        // the last one tried.
        for (int tot = nmin; tot <= 3 * m; ++tot) {
            // face refers into the trial section, so this assignment is what position_bending sees
            // in the next line.
            face = layer_counts(tot, m);
            if (position_bending(in, p, f.M[p], false).ratio <= judge::LIMIT) {
                passed = true;
                break;
            }
        }
        // The loop makes no trial when nmin is above 3 * m. The starting arrangement is then
        // judged here before the position is reported as short.
        if (!passed && position_bending(in, p, f.M[p], false).ratio > judge::LIMIT)
            need.short_.push_back(POS_NAMES[p]);
    }
    bool shear_ok = false;
    double spacing = st_max;
    // From 200 down to 100 this tries 200, 175, 150, 125 and 100; with a smallest spacing of 110
    // it ends at 125. If none passes, spacing holds the last value tried.
    for (double s = st_max; s >= st_min; s -= 25.0) {
        spacing = s;
        for (auto& st : in.st) st = {nst, s};
        const SectionCheck sc = section_check(in, r);
        bool ok = true;
        // One spacing serves the whole span, so a single position below the least stirrup ratio or
        // above the shear limit rejects it. A position without a shear ratio is judged by the
        // stirrup ratio alone.
        for (const auto& pc : sc.pos) {
            if (pc.pw < 0.002) ok = false;
            if (pc.q_ratio && *pc.q_ratio > judge::LIMIT) ok = false;
        }
        if (ok) {
            shear_ok = true;
            break;
        }
    }
    if (!shear_ok) need.short_.push_back("せん断");
    for (int p = 0; p < 3; ++p) {
        // Only totals are handed on. The split into layers is made again with the same m when the
        // bars are written.
        need.top[p] = in.top[p][0] + in.top[p][1] + in.top[p][2];
        need.bot[p] = in.bot[p][0] + in.bot[p][1] + in.bot[p][2];
    }
    need.sp = spacing;
    need.nst = nst;
    need.m = m;
    return need;
}

}  // namespace

SpanNeed _need_span(const ojson& c, int i, const SpanResult& r, int nmin) {
    return need_with_rows(c, i, r, nmin, rows_of(c));
}

// ---- automatic arrangement ------------------------------------------------------------

namespace {

using GroupKey = std::tuple<bool, double, double, std::string, std::string, double, double, int, int>;

// The need of one target span in a form that can be compared. For an ordinary span vec holds four
// totals: top end, top middle, bottom end, bottom middle. For a cantilever it holds six, three top
// and three bottom, each counted from the held end.
struct Item {
    int c = 0, i = 0;
    FixedSide side;
    GroupKey key;
    std::vector<int> vec;
    double sp = 0, L = 0;
    int m = 0, nst = 0;
    std::vector<std::string> short_;
};

struct Envelope {
    std::vector<int> vec;
    double sp = 0;
    double length = 0;
};

// The arrangement that covers every item: the larger count at each place and the smallest spacing,
// so 5, 7 at 200 and 6, 5 at 150 give 6, 7 at 150. The list must not be empty, and its vectors
// must have equal length, which the group key ensures.
Envelope envelope(const std::vector<const Item*>& items) {
    Envelope e;
    e.vec = items.front()->vec;
    e.sp = items.front()->sp;
    for (const Item* it : items) {
        for (size_t k = 0; k < e.vec.size(); ++k) e.vec[k] = std::max(e.vec[k], it->vec[k]);
        e.sp = std::min(e.sp, it->sp);
        e.length += it->L;
    }
    return e;
}

double cost(const std::vector<const Item*>& items) {
    const Envelope e = envelope(items);
    double bars = 0;
    for (int v : e.vec) bars += v;
    return e.length * (bars + 200.0 / e.sp);
}

ojson counts_json(const Counts& n) { return ojson::array({n[0], n[1], n[2]}); }

ojson spacing_json(double sp) {
    if (sp == std::floor(sp) && std::fabs(sp) < 1e9) return static_cast<long long>(sp);
    return sp;
}

}  // namespace

// Runs in four stages: find the need of each target, group the spans by section and bar data,
// merge within each group, then write. A bad input found in the first stage ends the run with no
// arrangement changed.
AutoRebarResult auto_rebar(std::vector<ojson>& cases, const std::vector<std::pair<int, int>>& targets,
                           const ojson& setting) {
    // The lower bound of 1 keeps the merge loop from going on with one arrangement left, when
    // there would be no pair to join.
    const int kinds = static_cast<int>(std::max<long long>(1, whole_setting(setting, "kinds", 1)));
    const long long start = whole_setting(setting, "start", 1);
    const std::string prefix = text_or(setting, "prefix", "");
    const std::string prefix_cant = text_or(setting, "prefix_cant", "");

    // The rows of the setting being run give the bars per layer (the cases carry a copy of it).
    const ojson* rows = setting.is_object() && setting.contains("rows") ? &setting["rows"] : nullptr;
    // Analyse and search everything before a single bar is written.
    std::map<int, std::vector<SpanResult>> analysed;
    std::vector<Item> items;
    for (const auto& [ci, si] : targets) {
        if (ci < 0 || ci >= static_cast<int>(cases.size())) throw InputError("検討データがありません");
        ojson& c = cases[ci];
        // The analysis covers a whole case, so targets in the same case share one run.
        if (!analysed.count(ci)) analysed[ci] = rc_analyze(c);
        const auto& res = analysed[ci];
        if (si < 0 || si >= static_cast<int>(res.size())) throw InputError("スパンがありません");
        const SpanResult& r = res[si];
        SpanNeed need = need_with_rows(c, si, r, 2, rows ? rows : rows_of(c));
        Item it;
        it.c = ci;
        it.i = si;
        it.side = r.cant;
        // A cantilever held at x = L is turned round so that index 0 is the held end: totals 5, 5,
        // 8 become 8, 5, 5. It can then share a mark with one held at x = 0. The turn is undone
        // when the bars are written.
        if (r.cant == FixedSide('R')) {
            std::reverse(need.top.begin(), need.top.end());
            std::reverse(need.bot.begin(), need.bot.end());
        }
        // The two ends of an ordinary span get the same bars, so the larger need counts: top
        // totals 5, 5, 7 become 7 at the ends and 5 in the middle.
        if (r.cant)
            it.vec = {need.top[0], need.top[1], need.top[2], need.bot[0], need.bot[1], need.bot[2]};
        else
            it.vec = {std::max(need.top[0], need.top[2]), need.top[1], std::max(need.bot[0], need.bot[2]),
                      need.bot[1]};
        const ojson& s = spans_of(c)[si];
        // Spans may share a mark only if all of these agree. The cantilever flag keeps vectors of
        // different length apart, and m and nst are included so that the first item can speak for
        // its whole group.
        it.key = GroupKey{r.cant.has_value(),
                          required_number(s, "B", "梁幅 B"),
                          required_number(s, "D", "梁成 D"),
                          text_or(c, "main_dia", "D25"),
                          text_or(c, "st_dia", "D13"),
                          dt1_of(c, true),
                          dt1_of(c, false),
                          need.m,
                          need.nst};
        it.sp = need.sp;
        it.L = r.L;
        it.m = need.m;
        it.nst = need.nst;
        it.short_ = need.short_;
        items.push_back(std::move(it));
    }

    // Keys in order of (cantilever, D, B), ordinary spans first; others in order of appearance.
    std::vector<GroupKey> keys;
    for (const auto& it : items)
        if (std::find(keys.begin(), keys.end(), it.key) == keys.end()) keys.push_back(it.key);
    std::stable_sort(keys.begin(), keys.end(), [](const GroupKey& a, const GroupKey& b) {
        return std::tuple(std::get<0>(a), std::get<2>(a), std::get<1>(a)) <
               std::tuple(std::get<0>(b), std::get<2>(b), std::get<1>(b));
    });

    // The groups hold pointers into items, so items must not grow or be reordered from here on.
    std::vector<std::vector<const Item*>> groups;
    for (const auto& key : keys) {
        std::vector<std::vector<const Item*>> g;
        for (const auto& it : items) {
            if (it.key != key) continue;
            // Spans with the same need start out together, as joining them adds no steel.
            auto same = std::find_if(g.begin(), g.end(), [&](const auto& grp) {
                return grp.front()->vec == it.vec && grp.front()->sp == it.sp;
            });
            if (same != g.end())
                same->push_back(&it);
            else
                g.push_back({&it});
        }
        while (static_cast<int>(g.size()) > kinds) {
            size_t ba = 0, bb = 1;
            double best = std::numeric_limits<double>::infinity();
            for (size_t a = 0; a < g.size(); ++a)
                for (size_t b = a + 1; b < g.size(); ++b) {
                    std::vector<const Item*> u = g[a];
                    u.insert(u.end(), g[b].begin(), g[b].end());
                    // The steel added by giving both groups their common envelope. Take length 10
                    // with 20 bars and length 5 with 22, both at spacing 200 and the second
                    // covering the first: 15 * 23 - 10 * 21 - 5 * 23 = 20.
                    const double inc = cost(u) - cost(g[a]) - cost(g[b]);
                    // The strict comparison keeps the first of several equally cheap pairs, so the
                    // result is repeatable for the same order of targets.
                    if (inc < best) {
                        best = inc;
                        ba = a;
                        bb = b;
                    }
                }
            g[ba].insert(g[ba].end(), g[bb].begin(), g[bb].end());
            // bb is always greater than ba, so the erase does not shift the group that has just
            // taken over its items.
            g.erase(g.begin() + static_cast<long>(bb));
        }
        // Fewer bars come first and, at equal totals, the wider spacing, so the marks within one
        // section count up from the lighter arrangement.
        std::stable_sort(g.begin(), g.end(), [](const auto& a, const auto& b) {
            const Envelope ea = envelope(a), eb = envelope(b);
            int sa = 0, sb = 0;
            for (int v : ea.vec) sa += v;
            for (int v : eb.vec) sb += v;
            if (sa != sb) return sa < sb;
            return ea.sp > eb.sp;
        });
        for (auto& grp : g) groups.push_back(std::move(grp));
    }

    AutoRebarResult out;
    // Ordinary spans and cantilevers are numbered separately, both from start. With the default
    // prefixes this gives FB1, FB2 and FCB1.
    long long n_plain = start, n_cant = start;
    for (const auto& grp : groups) {
        const Item& first = *grp.front();
        const bool cant = std::get<0>(first.key);
        const Envelope e = envelope(grp);
        MarkGroup mg;
        mg.mark = cant ? prefix_cant + std::to_string(n_cant++) : prefix + std::to_string(n_plain++);
        mg.n = static_cast<int>(grp.size());
        mg.B = std::get<1>(first.key);
        mg.D = std::get<2>(first.key);
        mg.vec = e.vec;
        mg.sp = e.sp;
        mg.nst = first.nst;
        mg.m = first.m;
        for (const Item* it : grp) {
            Counts top, bot;
            if (cant) {
                top = {e.vec[0], e.vec[1], e.vec[2]};
                bot = {e.vec[3], e.vec[4], e.vec[5]};
                // Turns the shared arrangement back for a span held at x = L, so that the bars of
                // the held end land at position 2.
                if (it->side == FixedSide('R')) {
                    std::reverse(top.begin(), top.end());
                    std::reverse(bot.begin(), bot.end());
                }
            } else {
                top = {e.vec[0], e.vec[1], e.vec[0]};
                bot = {e.vec[2], e.vec[3], e.vec[2]};
            }
            ojson& s = cases[it->c]["spans"][it->i];
            ojson t = ojson::array(), b = ojson::array(), st = ojson::array();
            for (int p = 0; p < 3; ++p) {
                t.push_back(counts_json(layer_counts(top[p], it->m)));
                b.push_back(counts_json(layer_counts(bot[p], it->m)));
                // The three positions get the same legs and spacing, as the search tried one
                // spacing for the whole span.
                st.push_back(ojson::array({it->nst, spacing_json(e.sp)}));
            }
            s["top"] = std::move(t);
            s["bot"] = std::move(b);
            s["st"] = std::move(st);
            // The span gives up sizes of its own, in keeping with the group key, which was formed
            // with the sizes of the case.
            s["main_dia"] = DEFAULT;
            s["st_dia"] = DEFAULT;
            s["mark"] = mg.mark;
        }
        out.groups.push_back(std::move(mg));
    }
    // A span listed here has been given bars all the same; the message names the positions, or the
    // shear, for which the search found nothing sufficient.
    for (const auto& it : items) {
        if (it.short_.empty()) continue;
        std::string list;
        for (const auto& s : it.short_) list += (list.empty() ? "" : "、") + s;
        out.short_.push_back(text_or(cases[it.c], "title", "") + " " + span_name(cases[it.c], it.i) + "（" + list +
                             "）");
    }
    return out;
}

ojson to_json(const AutoRebarResult& r) {
    ojson j = ojson::object();
    j["groups"] = ojson::array();
    for (const auto& g : r.groups)
        j["groups"].push_back({{"mark", g.mark}, {"n", g.n}, {"B", g.B}, {"D", g.D}, {"vec", g.vec},
                               {"sp", g.sp}, {"nst", g.nst}, {"m", g.m}});
    j["short"] = r.short_;
    return j;
}

}  // namespace torvi::beam
