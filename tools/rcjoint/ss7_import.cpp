/*
 * Turns the CSV text of SS7 result files into one Ss7Parsed record. Files are first split into
 * named sections collected in one Sections value, so a table spread over several files is read as
 * one. The tables are then read by fixed cell numbers, and axis order, whole-beam geometry and
 * inclination are derived from them. The order of these steps matters: chaining members needs
 * sorted axes, which need the beam and column tables, and the node-based inclination needs the
 * index. Rows point to their file's name for error messages, so the names must outlive the parse.
 */
#include "tools/rcjoint/ss7_import.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_read.h"
#include "tools/rcjoint/ss7_csv.h"

namespace torvi::rcjoint {

namespace {

const std::string S_BEAM_SEC = "梁部材断面情報";
const std::string S_BEAM_MEM = "梁剛性表";
const std::string S_COL_MEM = "柱剛性表";
const std::string S_COL_SEC = "柱部材断面情報";
const std::string S_GUA = "RC接合部保証設計";
// Section names are compared byte by byte, so the half-width and the full-width parentheses each
// need their own entry.
const std::array<std::string, 2> S_NODES{"節点座標(構造心)", "節点座標（構造心）"};
const std::array<std::string, 2> S_SHORT{"RC接合部(短期時)", "RC接合部（短期時）"};

const std::string D_BEAM_SEC = "2.7.1.梁";
const std::string D_BEAM_MEM = "3.1.部材剛性（梁）";
const std::string D_COL_MEM = "3.3.部材剛性（柱）";
const std::string D_COL_SEC = "2.7.5.柱";
const std::string D_NODES = "2.4.節点座標（構造心）";
const std::string D_SHORT = "7.3.20.RC接合部（短期時）";
const std::string D_GUA = "14.1.23.RC接合部";

// A column group that a table may lack. When no header cell equals the word, blanks empty cells
// are inserted at index at, so that the readers can use one set of cell numbers for both layouts.
struct OptCol {
    const std::string& section;
    const char* word;
    size_t at, blanks;
};
// Example: in a beam section table without the word, the text in cell 8 moves to cell 12, where
// parse_sections reads fc. In the column section table cell 6 moves to cell 10 in the same way.
const std::array<OptCol, 3> OPT_COLS{{{S_BEAM_SEC, "打増し寸法", 8, 4}, {S_COL_SEC, "打増し寸法", 6, 4}, {S_COL_MEM, "φu", 11, 1}}};

// One data row with trimmed cells. The file name is borrowed, not owned.
struct Row {
    std::vector<std::string> cells;
    const std::string* file;
    long line;
    // An index past the end reads as an empty text, so a short row needs no bounds check before a
    // cell is read.
    const std::string& cell(size_t i) const {
        static const std::string empty;
        return i < cells.size() ? cells[i] : empty;
    }
};

struct Sections {
    std::vector<std::string> order;  // names in order of first appearance
    std::map<std::string, std::vector<Row>> rows;
    // Null means the section did not occur; a section that has its data mark but no rows gives an
    // empty list instead.
    const std::vector<Row>* get(const std::string& name) const {
        auto it = rows.find(name);
        return it == rows.end() ? nullptr : &it->second;
    }
};

bool starts_with(const std::string& s, std::string_view p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }

// Also true for a row without cells.
bool all_blank(const std::vector<std::string>& cells) {
    for (const auto& c : cells)
        if (!trimmed(c).empty()) return false;
    return true;
}

// Splits one file into its sections and joins them to those read before.
void split_sections(const std::vector<CsvRow>& rows, const std::string* file, Sections& out) {
    // A section runs from its name= row through header rows to the <data> row, then through data
    // rows up to the first blank row. Rows outside a section are ignored.
    enum { Outside, Header, Data } state = Outside;
    std::string name;
    std::vector<std::string> header;
    std::vector<Row>* data = nullptr;
    const OptCol* opt = nullptr;
    bool insert = false;
    for (const CsvRow& r : rows) {
        // Tested before the state, so a new name ends the section before it even when no blank row
        // stands between them.
        if (!r.cells.empty() && starts_with(r.cells[0], "name=")) {
            name = trimmed(std::string_view(r.cells[0]).substr(5));
            // This section is split by load case: the case is appended to the name, giving for
            // example RC接合部保証設計:X正加力, the key read_gua looks up. Without it the tables of
            // different cases would run together.
            if (name == S_GUA)
                for (size_t i = 1; i < r.cells.size(); ++i) {
                    const std::string t = trimmed(r.cells[i]);
                    if (starts_with(t, "case=")) {
                        name += ':';
                        name += trimmed(std::string_view(t).substr(5));
                        break;
                    }
                }
            state = Header;
            header.clear();
            continue;
        }
        if (state == Outside) continue;
        if (state == Header) {
            // A blank row is skipped within the header, whereas within the data it closes the
            // section.
            if (r.cells.empty() || all_blank(r.cells)) continue;
            if (trimmed(r.cells[0]) == "<data>") {
                state = Data;
                // The name must be checked before the next line, since operator[] creates the
                // entry. A section met again, in this or a later file, keeps its place and gets
                // its rows appended.
                if (!out.rows.count(name)) out.order.push_back(name);
                data = &out.rows[name];
                opt = nullptr;
                for (const auto& o : OPT_COLS)
                    if (o.section == name) opt = &o;
                // The header words of this occurrence decide, so two files with different layouts
                // can feed the same section.
                insert = opt && std::none_of(header.begin(), header.end(), [&](const std::string& h) { return h == opt->word; });
                continue;
            }
            for (const auto& c : r.cells) header.push_back(trimmed(c));
            continue;
        }
        if (r.cells.empty() || all_blank(r.cells)) {
            state = Outside;
            continue;
        }
        Row row{{}, file, r.line};
        row.cells.reserve(r.cells.size() + 4);
        for (const auto& c : r.cells) row.cells.push_back(trimmed(c));
        // A row that ends before the insertion point has nothing to shift and stays as it is.
        if (insert && row.cells.size() > opt->at)
            row.cells.insert(row.cells.begin() + std::ptrdiff_t(opt->at), opt->blanks, std::string());
        data->push_back(std::move(row));
    }
}

[[noreturn]] void fail(const Row& r, const std::string& detail) { throw Ss7Error(*r.file, r.line, detail); }

// Row groups of a stiffness table: a row with a non-blank cell 0 and the rows after it whose
// cell 0 is blank.
std::vector<std::vector<const Row*>> groups(const std::vector<Row>* rows) {
    std::vector<std::vector<const Row*>> g;
    if (!rows) return g;
    for (const Row& r : *rows) {
        // Rows with a blank cell 0 before the first keyed row belong to no group and are dropped.
        // The groups point into the section's rows, which must not change while they are in use.
        if (!r.cell(0).empty()) g.push_back({&r});
        else if (!g.empty()) g.back().push_back(&r);
    }
    return g;
}

// b×D or Dx×Dy: two numbers joined by ×.
std::optional<std::pair<double, double>> two_numbers(const std::string& s) {
    // The sign is two bytes long in UTF-8, so the second number starts times.size() bytes after
    // it. 400×700 gives 400 and 700.
    static const std::string times = "\xC3\x97";
    const size_t at = s.find(times);
    if (at == std::string::npos) return std::nullopt;
    const auto a = _num(s.substr(0, at));
    const auto b = _num(s.substr(at + times.size()));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// The set must accompany the same list in each call, as it alone decides whether a name is new.
void add_unique(std::vector<std::string>& v, std::set<std::string>& seen, const std::string& s) {
    if (seen.insert(s).second) v.push_back(s);
}

// Reads six consecutive cells starting at index at. A cell that is no bar text leaves the counts
// at 0 and the bar name empty.
Ss7End read_end(const Row& r, size_t at) {
    Ss7End e;
    auto read_bars = [&](size_t i, std::array<long long, 3>& n, std::string& dia) {
        // bars knows only the text it is given, so its error is raised again here with the cell
        // text, file and line.
        try {
            if (auto b = bars(r.cell(i))) {
                n = b->n;
                dia = b->dia;
            }
        } catch (const InputError& err) {
            fail(r, "配筋「" + r.cell(i) + "」の" + err.what());
        }
    };
    read_bars(at, e.t, e.dia_t);
    read_bars(at + 1, e.b, e.dia_b);
    e.gt = r.cell(at + 2);
    e.gb = r.cell(at + 3);
    e.dtt = _num(r.cell(at + 4));
    e.dtb = _num(r.cell(at + 5));
    return e;
}

// 10 × √(12 I / A), rounded; nothing unless both are present and positive.
opt_d depth_of(opt_d I, opt_d A) {
    // Written as negated comparisons so that NaN is rejected as well.
    if (!I || !A || !(*I > 0) || !(*A > 0)) return std::nullopt;
    // For a rectangle I = bD³/12 and A = bD, so 12 I / A is D². With I = 1080000 and A = 3600 the
    // root is 60 and the result 600; the factor 10 turns cm into mm.
    const double d = round_half_even(10.0 * std::sqrt(12.0 * *I / *A));
    return finite(d) ? opt_d(d) : std::nullopt;
}

int idx_or(const std::unordered_map<std::string, int>& m, const std::string& k, int dflt) {
    auto it = m.find(k);
    return it == m.end() ? dflt : it->second;
}

// Stores one record per joint, direction and sign. When a key repeats, the later row replaces the
// earlier one.
void read_gua(const Sections& S, Ss7Parsed& P) {
    static const std::array<std::tuple<const char*, char, char>, 4> cases{
        {{"X正加力", 'X', '+'}, {"X負加力", 'X', '-'}, {"Y正加力", 'Y', '+'}, {"Y負加力", 'Y', '-'}}};
    // The position in this list is the cell number. The first three are blank because cells 0 to 2
    // form the key.
    static const std::array<const char*, 18> keys{"", "", "", "k", "phi", "mode", "hc", "hc2", "Tu",
                                                  "Tu2", "Mb", "Mb2", "Qcu", "QDu", "Vju", "rg", "a", "jd"};
    for (const auto& [cs, d, sg] : cases) {
        const auto* rows = S.get(S_GUA + ":" + cs);
        if (!rows) continue;
        for (const Row& r : *rows) {
            if (r.cells.size() < 18 || r.cell(0).empty()) continue;
            ojson rec = ojson::object();
            for (size_t i = 3; i < 18; ++i) {
                // These two cells are kept as text; the others become numbers, or JSON null when
                // they hold none.
                if (i == 5 || i == 17) {
                    rec[keys[i]] = r.cell(i);
                } else {
                    const auto v = _num(r.cell(i));
                    rec[keys[i]] = v ? ojson(*v) : ojson(nullptr);
                }
            }
            P.gua.put({r.cell(0), r.cell(1), r.cell(2), d, sg}, std::move(rec));
        }
    }
}

void read_short(const Sections& S, Ss7Parsed& P) {
    const std::vector<Row>* rows = nullptr;
    // Takes the first section whose name begins with either spelling, so further text after the
    // title is accepted. Later matching sections are not read.
    for (const auto& name : S.order)
        if (starts_with(name, S_SHORT[0]) || starts_with(name, S_SHORT[1])) {
            rows = S.get(name);
            break;
        }
    if (!rows) return;
    std::optional<std::tuple<std::string, std::string, std::string>> joint;
    auto num = [](const std::string& s) {
        const auto v = _num(s);
        return v ? ojson(*v) : ojson(nullptr);
    };
    static const std::array<const char*, 11> sign_keys{"j1", "j2", "xi", "MyL", "MyR", "SMj", "QD", "QDj1", "QDj2", "QDj", "ratio"};
    for (const Row& r : *rows) {
        // A bracketed row names the joint for the rows below it: the cells [8FL, X1 and Y2] give
        // 8FL, X1, Y2.
        if (starts_with(r.cell(0), "[") && r.cells.size() >= 3) {
            std::string y = r.cell(2);
            while (!y.empty() && y.back() == ']') y.pop_back();
            joint = {trimmed(std::string_view(r.cell(0)).substr(1)), trimmed(r.cell(1)), trimmed(y)};
            continue;
        }
        // Cells 10 to 20 hold the eleven values of sign_keys, hence at least 21 cells.
        if (!joint || r.cells.size() < 21) continue;
        const std::string& c9 = r.cell(9);
        // Cell 9 must be L, a sign, E and x or y: L+Ex means direction X, positive. Rows with
        // other texts are passed over.
        if (c9.size() != 4 || c9[0] != 'L' || (c9[1] != '+' && c9[1] != '-') || c9[2] != 'E' || (c9[3] != 'x' && c9[3] != 'y'))
            continue;
        const char d = c9[3] == 'x' ? 'X' : 'Y';
        const bool pos = c9[1] == '+';
        const auto key = std::tuple_cat(*joint, std::tuple<char>(d));
        // The + and the − row of a direction share one record, so whichever comes first creates it
        // and the other adds to it.
        ojson* rec = P.short_.find(key);
        if (!rec) rec = &P.short_.put(key, ojson::object());
        // Cells 0 to 7 mean different things in the two rows, so the sign decides which keys they
        // fill.
        if (pos) {
            (*rec)["shape"] = r.cell(0);
            (*rec)["b1"] = num(r.cell(1));
            (*rec)["ba1"] = num(r.cell(3));
            (*rec)["bj"] = num(r.cell(4));
            (*rec)["H"] = num(r.cell(5));
            (*rec)["D"] = num(r.cell(6));
            (*rec)["QAj"] = num(r.cell(7));
        } else {
            (*rec)["kA"] = num(r.cell(0));
            (*rec)["b2"] = num(r.cell(1));
            (*rec)["ba2"] = num(r.cell(3));
            (*rec)["bb"] = num(r.cell(4));
            (*rec)["L"] = num(r.cell(5));
            (*rec)["phiA"] = num(r.cell(6));
        }
        ojson s = ojson::object();
        for (size_t i = 0; i < sign_keys.size(); ++i) s[sign_keys[i]] = num(r.cell(10 + i));
        (*rec)[pos ? "pos" : "neg"] = std::move(s);
    }
}

Ss7Parsed parse_sections(const Sections& S) {
    Ss7Parsed P;
    const auto* bs = S.get(S_BEAM_SEC);
    const auto* bm = S.get(S_BEAM_MEM);
    const auto* cm = S.get(S_COL_MEM);
    // One of the three tables is enough to go on; those that are absent are listed in P.missing.
    if (!bs && !bm && !cm)
        throw InputError("SS7 の「2.7.1.梁」「3.1.部材剛性（梁）」「3.3.部材剛性（柱）」のデータがありません");
    if (!bs) P.missing.push_back(D_BEAM_SEC);
    if (!bm) P.missing.push_back(D_BEAM_MEM);
    if (!cm) P.missing.push_back(D_COL_MEM);

    // Shared by the beam section and beam stiffness tables, so a level found in both is listed
    // once, at its first appearance.
    std::set<std::string> seen_level;
    if (bs)
        for (const Row& r : *bs) {
            if (r.cells.size() < 50 || r.cell(0).empty()) continue;
            // The size is taken from cell 5, or from cell 6 when cell 5 is blank. A row without a
            // readable size is skipped.
            const auto bd = two_numbers(r.cell(5).empty() ? r.cell(6) : r.cell(5));
            if (!bd) continue;
            Ss7BeamSec s;
            s.name = r.cell(4);
            s.b = bd->first;
            s.D = bd->second;
            s.fc = r.cell(12);
            s.L = read_end(r, 14);
            s.C = read_end(r, 26);
            s.R = read_end(r, 38);
            P.beam_sec.put({r.cell(0), r.cell(1), r.cell(2), r.cell(3)}, std::move(s));
            add_unique(P.levels, seen_level, r.cell(0));
        }
    // The first row of a group holds the key, the length and the values of end 1; the second row,
    // if there is one, holds those of end 2. An absent table gives no groups.
    for (const auto& g : groups(bm)) {
        const Row& r = *g[0];
        if (r.cells.size() < 18) continue;
        Ss7BeamMem m;
        m.name = r.cell(4);
        m.len = _num(r.cell(15));
        m.rig.first = _num(r.cell(16)).value_or(0.0);
        m.face.first = _num(r.cell(17));
        if (g.size() > 1) {
            const Row& r2 = *g[1];
            // A short first row is skipped, but a short second row is an error, because its member
            // has already been recognised and would lose its end 2 values.
            if (r2.cells.size() < 18)
                fail(r2, "梁剛性表の2行目のセルが足りません（" + std::to_string(r2.cells.size()) + " 個、右端の値に 18 個必要）");
            m.rig.second = _num(r2.cell(16)).value_or(0.0);
            m.face.second = _num(r2.cell(17));
        }
        P.beam_mem.put({r.cell(0), r.cell(1), r.cell(2), r.cell(3)}, std::move(m));
        add_unique(P.levels, seen_level, r.cell(0));
    }
    for (const auto& g : groups(cm)) {
        const Row& r = *g[0];
        if (r.cells.size() < 24) continue;
        Ss7ColMem c;
        c.name = r.cell(3);
        c.E = _num(r.cell(5));
        // The area stands in the first row only and serves both directions: Dx uses the first
        // row's I, Dy the second row's.
        const opt_d A = _num(r.cell(14));
        c.Dx = depth_of(_num(r.cell(7)), A);
        if (g.size() > 1) {
            const Row& r2 = *g[1];
            if (r2.cells.size() < 8)
                fail(r2, "柱剛性表の2行目のセルが足りません（" + std::to_string(r2.cells.size()) + " 個、Y方向の I に 8 個必要）");
            c.Dy = depth_of(_num(r2.cell(7)), A);
        }
        c.len = _num(r.cell(23));
        P.col_mem.put({r.cell(0), r.cell(1), r.cell(2)}, std::move(c));
    }
    if (const auto* rows = S.get(S_COL_SEC))
        for (const Row& r : *rows) {
            if (r.cells.size() < 12 || r.cell(0).empty() || r.cell(3).empty()) continue;
            const auto dd = two_numbers(r.cell(5));
            if (!dd) continue;
            P.col_sec.put({r.cell(0), r.cell(1), r.cell(2)}, {r.cell(3), dd->first, dd->second, r.cell(10)});
        }
    for (const auto& [k, s] : P.col_sec.items())
        if (Ss7ColMem* c = P.col_mem.find(k)) {
            c->Dx = s.Dx;
            c->Dy = s.Dy;
            c->fc = s.fc;
        }

    // Axes in order of first appearance, then in axis order.
    std::set<std::string> sx, sy;
    // A beam on frame Y1 from X1 to X2 adds Y1 to the Y axes and X1 and X2 to the X axes; the
    // other direction is the mirror of this.
    auto beam_axes = [&](const BeamKey& k) {
        if (k.x_beam()) {
            add_unique(P.axes_y, sy, k.frame);
            add_unique(P.axes_x, sx, k.a1);
            add_unique(P.axes_x, sx, k.a2);
        } else {
            add_unique(P.axes_x, sx, k.frame);
            add_unique(P.axes_y, sy, k.a1);
            add_unique(P.axes_y, sy, k.a2);
        }
    };
    for (const auto& [k, v] : P.beam_sec.items()) beam_axes(k);
    for (const auto& [k, v] : P.beam_mem.items()) beam_axes(k);
    for (const auto& [k, v] : P.col_mem.items()) {
        add_unique(P.axes_x, sx, k.x);
        add_unique(P.axes_y, sy, k.y);
    }
    P.axes_x = _sort_axes(std::move(P.axes_x));
    P.axes_y = _sort_axes(std::move(P.axes_y));

    // Positions in the sorted lists, so that comparing two axes becomes comparing two integers.
    // They must be built after the sort.
    std::unordered_map<std::string, int> xi, yi;
    for (size_t i = 0; i < P.axes_x.size(); ++i) xi.emplace(P.axes_x[i], int(i));
    for (size_t i = 0; i < P.axes_y.size(); ++i) yi.emplace(P.axes_y[i], int(i));

    // Whole-beam geometry: the beam's own member, else a chain of members from axis 1 to axis 2.
    std::map<std::pair<std::string, std::string>, std::vector<const std::pair<BeamKey, Ss7BeamMem>*>> by_frame;
    for (const auto& e : P.beam_mem.items()) by_frame[{e.first.level, e.first.frame}].push_back(&e);
    for (const auto& [k, s] : P.beam_sec.items()) {
        if (const Ss7BeamMem* m = P.beam_mem.find(k)) {
            P.beam_geo.put(k, {m->name, m->len, m->face, 1});
            continue;
        }
        const auto& ax = k.x_beam() ? xi : yi;
        const int i1 = idx_or(ax, k.a1, -1), i2 = idx_or(ax, k.a2, -1);
        // Both axes must be known, and axis 1 must come before axis 2; otherwise the beam gets no
        // geometry.
        if (i1 < 0 || i2 < 0 || i1 >= i2) continue;
        auto it = by_frame.find({k.level, k.frame});
        if (it == by_frame.end()) continue;
        std::vector<std::tuple<int, int, const std::pair<BeamKey, Ss7BeamMem>*>> members;
        for (const auto* e : it->second) {
            const int s1 = idx_or(ax, e->first.a1, -1), s2 = idx_or(ax, e->first.a2, -1);
            if (s1 < 0 || s2 < 0) continue;
            if (i1 <= s1 && s1 < s2 && s2 <= i2) members.emplace_back(s1, s2, e);
        }
        // The sort is stable, so of several members with the same start the first one read is
        // tried first.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        // Walks from axis to axis. For a beam X1 to X3 with members X1–X2 and X2–X3, at goes 0, 1,
        // 2 and parts becomes 2. A member that does not start where the chain has arrived is
        // passed over, and a gap leaves at short of i2, so the beam is skipped.
        int at = i1;
        std::vector<const Ss7BeamMem*> chain;
        for (const auto& [s1, s2, e] : members)
            if (s1 == at) {
                chain.push_back(&e->second);
                at = s2;
            }
        if (at != i2 || chain.empty()) continue;
        Ss7BeamGeo g;
        g.name = chain.front()->name;
        double len = 0;
        for (const auto* m : chain) len += m->len.value_or(0.0);
        g.len = len;
        // Only the outer faces count for the whole beam: end 1 of the first member and end 2 of
        // the last.
        g.face = {chain.front()->face.first, chain.back()->face.second};
        g.parts = int(chain.size());
        P.beam_geo.put(k, std::move(g));
    }

    // Inclination estimated from lengths: a beam notably longer than the usual length between
    // the same axes is taken as inclined.
    std::map<std::tuple<char, std::string, std::string>, std::map<double, int>> freq;
    // Lengths are counted over all levels and frames between the same two axes. The frame's first
    // letter keeps the two directions apart.
    for (const auto& [k, g] : P.beam_geo.items())
        if (g.len && *g.len > 0) ++freq[{k.frame.empty() ? '\0' : k.frame[0], k.a1, k.a2}][*g.len];
    for (const auto& [k, g] : P.beam_geo.items()) {
        if (!g.len || !(*g.len > 0)) continue;
        const auto& f = freq[{k.frame.empty() ? '\0' : k.frame[0], k.a1, k.a2}];
        double usual = 0;
        int best = 0;
        for (const auto& [len, n] : f)
            if (n > best) best = n, usual = len;  // ascending lengths: the smallest of a tie stays
        // With lengths 6000 five times and 6100 once, the usual length is 6000 and the limit 6030,
        // so the longer beam gets 6000 / 6100, about 0.984.
        if (*g.len > 1.005 * usual) P.incl.put(k, usual / *g.len);
    }

    for (const auto& name : S_NODES)
        if (const auto* rows = S.get(name))
            for (const Row& r : *rows) {
                if (r.cells.size() < 6 || r.cell(0).empty()) continue;
                const auto x = _num(r.cell(3));
                const auto y = _num(r.cell(4));
                if (!x || !y) continue;
                P.nodes.put({r.cell(0), r.cell(1), r.cell(2)}, {*x, *y});
            }
    // Needs the finished levels, sorted axes and nodes, and must run before beam_cos, which looks
    // up nodes through the index.
    P.build_index();
    if (!P.nodes.empty()) {
        // Once nodes exist, the estimates from lengths are discarded as a whole, including those
        // of beams whose ends cannot be located. The limit 0.995 corresponds to about 5.7 degrees.
        Ordered<BeamKey, double> incl;
        for (const auto& [k, g] : P.beam_geo.items())
            if (auto c = beam_cos(P, k, g.len); c && *c < 0.995) incl.put(k, *c);
        P.incl = std::move(incl);
    }
    read_gua(S, P);
    read_short(S, P);
    // A table counts as found when it gave at least one record, while P.missing tests whether the
    // section exists. A section with no usable row is therefore in neither list.
    const std::pair<bool, const std::string*> found[] = {
        {!P.beam_sec.empty(), &D_BEAM_SEC}, {!P.beam_mem.empty(), &D_BEAM_MEM}, {!P.col_mem.empty(), &D_COL_MEM},
        {!P.col_sec.empty(), &D_COL_SEC},   {!P.nodes.empty(), &D_NODES},      {!P.short_.empty(), &D_SHORT},
        {!P.gua.empty(), &D_GUA}};
    for (const auto& [yes, name] : found)
        if (yes) P.found.push_back(*name);
    return P;
}

}  // namespace

// Starts from an empty index, so it can be called again after the record has changed. The position
// maps take the order of levels, axes_x and axes_y as it stands at the call.
void Ss7Parsed::build_index() {
    index = Index{};
    for (size_t i = 0; i < levels.size(); ++i) index.level_at.emplace(levels[i], int(i));
    for (size_t i = 0; i < axes_x.size(); ++i) index.x_at.emplace(axes_x[i], int(i));
    for (size_t i = 0; i < axes_y.size(); ++i) index.y_at.emplace(axes_y[i], int(i));
    auto add = [&](const BeamKey& k) {
        // try_emplace keeps the first key for an end, so the order of the add calls below decides
        // which beam is found.
        index.ends1.try_emplace({k.level, k.frame, k.a1}, k);
        index.ends2.try_emplace({k.level, k.frame, k.a2}, k);
        index.side1[{k.level, k.x_beam(), k.a1}].push_back(k);
        index.side2[{k.level, k.x_beam(), k.a2}].push_back(k);
    };
    for (const auto& [k, v] : beam_sec.items()) add(k);
    // Beams with a section come first; members follow only when their key has no section, which
    // avoids entering a beam twice.
    for (const auto& [k, v] : beam_mem.items())
        if (!beam_sec.contains(k)) add(k);
    for (const auto& [k, p] : nodes.items()) {
        index.on_x[{k.level, k.x}].push_back(p);
        index.on_y[{k.level, k.y}].push_back(p);
    }
}

// Reads 1,234.5** as 1234.5. Blank text, or text made only of commas and stars, gives nothing.
opt_d _num(const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (c != ',') t.push_back(c);
    t = trimmed(t);
    while (!t.empty() && t.back() == '*') t.pop_back();
    if (t.empty()) return std::nullopt;
    return parse_number(t);
}

std::optional<Bars> bars(const std::string& text) {
    const std::string t = trimmed(text);
    const size_t dash = t.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const std::string counts = t.substr(0, dash), dia = t.substr(dash + 1);
    // Up to here a text of another form is simply no bar text. Once both form checks have passed,
    // a bad count throws instead.
    if (dia.size() < 2 || dia[0] != 'D' || !std::all_of(dia.begin() + 1, dia.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (counts.empty() || !std::all_of(counts.begin(), counts.end(), [](char c) { return (c >= '0' && c <= '9') || c == '/'; }))
        return std::nullopt;
    Bars b;
    b.dia = dia;
    size_t layer = 0, start = 0;
    // 3/2-D29 gives the counts 3, 2, 0. In 3/-D29 the part after the slash is empty, which throws.
    while (true) {
        const size_t slash = counts.find('/', start);
        const std::string part = counts.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) throw InputError("本数に空の段があります");
        if (layer >= 3) throw InputError("本数が 3 段を超えています");
        long long n = 0;
        // from_chars reports a count beyond long long through ec; the explicit limit also refuses
        // large counts that still fit.
        const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc() || p != part.data() + part.size() || n > 1000000000LL)
            throw InputError("本数が大きすぎます");
        b.n[layer++] = n;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return b;
}

// Orders names made of letters and digits by number, then by what follows: X10, X2, X1A, X1 become
// X1, X1A, X2, X10. The leading letters are not compared. Names of another form come last, in byte
// order.
std::vector<std::string> _sort_axes(std::vector<std::string> names) {
    struct Key {
        bool other;
        std::string digits, rest, name;
    };
    auto key_of = [](const std::string& s) {
        size_t i = 0;
        while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
        size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (i == 0 || j == i) return Key{true, {}, {}, s};
        std::string d = s.substr(i, j - i);
        // Strips leading zeros but keeps one digit: 007 becomes 7 and 000 becomes 0. The length
        // comparison in the sort relies on this.
        d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
        return Key{false, d, s.substr(j), s};
    };
    std::vector<std::pair<Key, std::string>> v;
    // std::move only casts here; the name is moved from inside emplace_back, after key_of has read
    // it.
    for (auto& n : names) v.emplace_back(key_of(n), std::move(n));
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        const Key &x = a.first, &y = b.first;
        if (x.other != y.other) return !x.other;
        if (x.other) return x.name < y.name;
        // Without leading zeros the shorter digit string is the smaller number, so numbers of any
        // length compare without conversion or overflow.
        if (x.digits.size() != y.digits.size()) return x.digits.size() < y.digits.size();
        if (x.digits != y.digits) return x.digits < y.digits;
        return x.rest < y.rest;
    });
    std::vector<std::string> out;
    for (auto& [k, n] : v) out.push_back(std::move(n));
    return out;
}

Ss7Parsed parse_texts(const std::vector<std::pair<std::string, std::string>>& files) {
    Sections S;
    // The rows keep the address of name, which lies in the caller's list and so lasts through
    // parse_sections.
    for (const auto& [name, text] : files) split_sections(read_csv(text, name), &name, S);
    return parse_sections(S);
}

Ss7Parsed parse(const QStringList& paths) {
    Sections S;
    // Each name has its own allocation because rows point to it; strings held directly in the
    // vector would move when it grows.
    std::vector<std::unique_ptr<std::string>> names;
    for (const QString& p : paths) {
        names.push_back(std::make_unique<std::string>(QFileInfo(p).fileName().toStdString()));
        split_sections(read_csv_file(p), names.back().get(), S);
    }
    return parse_sections(S);
}

// Uses the nodes at the beam's two axis crossings when both exist. Otherwise it searches the
// level's nodes on the two axes for the pair whose distance comes closest to the length, and
// without a length it gives up.
std::optional<std::pair<Point, Point>> beam_ends(const Ss7Parsed& P, const BeamKey& k, opt_d length) {
    const bool xb = k.x_beam();
    // A node key is level, X, Y. An X beam's frame is a Y axis and goes last; for a Y beam it goes
    // in the middle.
    const NodeKey n1 = xb ? NodeKey{k.level, k.a1, k.frame} : NodeKey{k.level, k.frame, k.a1};
    const NodeKey n2 = xb ? NodeKey{k.level, k.a2, k.frame} : NodeKey{k.level, k.frame, k.a2};
    const Point* p1 = P.nodes.find(n1);
    const Point* p2 = P.nodes.find(n2);
    if (p1 && p2) return std::pair{*p1, *p2};
    if (!length) return std::nullopt;
    static const std::vector<Point> none;
    auto cands = [&](const std::string& axis) -> const std::vector<Point>& {
        const auto& m = xb ? P.index.on_x : P.index.on_y;
        auto it = m.find({k.level, axis});
        return it == m.end() ? none : it->second;
    };
    // An end whose node is known stays fixed as the sole candidate, so the search varies only the
    // other end.
    std::vector<Point> c1 = p1 ? std::vector<Point>{*p1} : cands(k.a1);
    std::vector<Point> c2 = p2 ? std::vector<Point>{*p2} : cands(k.a2);
    std::optional<std::pair<Point, Point>> best;
    double best_diff = 0;
    for (const Point& a : c1)
        for (const Point& b : c2) {
            const double diff = std::fabs(std::hypot(b.x - a.x, b.y - a.y) - *length);
            if (!best || diff < best_diff) best = std::pair{a, b}, best_diff = diff;
        }
    // The closest pair must still fit: a length of 6000 allows a difference below 12, and lengths
    // under 2500 fall back to the limit of 5.
    if (best && best_diff < std::max(5.0, 0.002 * *length)) return best;
    return std::nullopt;
}

// The share of the distance between the ends that runs along the beam's nominal direction: an X
// beam with dx 4000 and dy 3000 gives 4000 / 5000 = 0.8. The sign of the run does not matter.
opt_d beam_cos(const Ss7Parsed& P, const BeamKey& k, opt_d length) {
    const auto e = beam_ends(P, k, length);
    if (!e) return std::nullopt;
    const double dx = e->second.x - e->first.x, dy = e->second.y - e->first.y;
    const double dist = std::hypot(dx, dy);
    // Ends at the same point have no direction, and dividing by their distance would give NaN.
    if (!(dist > 0)) return std::nullopt;
    return std::fabs(k.x_beam() ? dx : dy) / dist;
}

}  // namespace torvi::rcjoint
