// The calculation input of one direction and the beam-end strengths.
#include <cmath>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_read.h"

namespace torvi::rcjoint {

namespace {

// The view points at the caller's char, hence the reference parameter: a copy would die on return.
// Use the key while that char still lives.
std::string_view key_of(const char& side) { return std::string_view(&side, 1); }

// Sizes of a section and lengths along a member, mm, up to the size of any building, so that a
// slip of the keyboard (a width of 1e15) is never a result. Distances and spacings are at least
// 0; a width, depth, height or span below it gets the check's own message later.
double size(double x, const What& w) { return entry::within(x, 0.0, entry::sane::SECTION_MM, w.str()); }
// A blank stays blank, so that later code can still tell it from an entered 0.
opt size(const opt& x, const What& w) { return x ? opt(size(*x, w)) : x; }
// Bounds the magnitude only. A negative b1 is a usable value, and a negative beam width or depth
// goes on to calc_beam, which refuses it.
opt size_at_most(const opt& x, const What& w) {
    return x ? opt(entry::within(*x, -entry::sane::SECTION_MM, entry::sane::SECTION_MM, w.str())) : x;
}
double length_at_most(double x, const What& w) {
    return entry::within(x, -entry::sane::LENGTH_MM, entry::sane::LENGTH_MM, w.str());
}
opt length_at_most(const opt& x, const What& w) { return x ? opt(length_at_most(*x, w)) : x; }

// Case values with the list values in force: a list value (from the patch) before the case's.
class CaseReader {
public:
    // Keeps references to the case and the patch and pointers into the case, so both must outlive
    // the reader and stay unmodified meanwhile.
    CaseReader(const ojson& c, const ListPatch& p) : c_(c), p_(p) {
        for (char s : SIDES) beams_[size_t(side_index(s))] = member(c, key_of(s));
    }
    const ojson& c() const { return c_; }
    const ojson* col(std::string_view key) const {
        if (const ojson* v = member(p_.col, key)) return v;
        return member(c_, key);
    }
    const ojson* beam(char side) const { return beams_[size_t(side_index(side))]; }
    const ojson* beam(char side, std::string_view key) const {
        const ojson& patch = p_.beams[size_t(side_index(side))];
        if (!patch.empty())
            if (const ojson* v = member(patch, key)) return v;
        // The far-end bars come from the list only: a stored `far` is transient.
        if (key == "far") return nullptr;
        return member(beam(side), key);
    }

private:
    const ojson& c_;
    const ListPatch& p_;
    std::array<const ojson*, 4> beams_{};
};

std::string beam_who(char side, const std::string& name) {
    std::string who = side_name(side) + "の梁";
    if (!name.empty()) who += "「" + name + "」";
    return who;
}

std::array<long long, 3> counts3(const CaseReader& r, char side, const char* k1, const char* k2, const char* k3,
                                 const std::string& who) {
    return {count(r.beam(side, k1), {who, "の ", k1}), count(r.beam(side, k2), {who, "の ", k2}),
            count(r.beam(side, k3), {who, "の ", k3})};
}

// A missing or short list leaves the remaining layers at 0, so [3, 2] gives {3, 2, 0}; entries
// after the third are ignored.
std::array<long long, 3> far_counts(const ojson* list, const What& what) {
    std::array<long long, 3> n{};
    if (!list || !list->is_array()) return n;
    for (size_t i = 0; i < 3 && i < list->size(); ++i) n[i] = count(&(*list)[i], what);
    return n;
}

// The cosθ of an inclined beam: nothing when blank; anything outside 0 < cosθ ≤ 1 is refused.
opt beam_cos(const CaseReader& r, char side, const std::string& who) {
    opt cs = real(r.beam(side, "cos"), {who, "の cosθ"});
    if (cs && !(*cs > 0.0 && *cs <= 1.0)) throw InputError(who + "の cosθ は 0 < cosθ ≤ 1 の値を入力してください");
    return cs;
}

// Slab and table values shared by all beams of one direction. The table is borrowed from the
// Prepared passed to to_calc and must outlive this record.
struct Common {
    const rebar_table::Table* tbl = nullptr;
    std::string sdia, sgrade;
    double dts = 0, spit = 0;
    bool slab_none = false, use_ov = false;
};

// Gathers and range-checks the entries of one beam; strengths are left to calc_beam. The same
// routine serves a beam in its own direction (fac = cosθ, no comp_of) and its component in the
// other (fac = sinθ, comp_of = its own side).
BeamIn beam_input(const CaseReader& r, const Common& cm, char side, double fac, std::optional<char> comp_of) {
    BeamIn b;
    b.ex = true;
    b.side = side;
    b.name = text(r.beam(side, "name"));
    const std::string who = beam_who(side, trimmed(b.name));
    const std::string dia = text(r.beam(side, "dia"));
    auto outer = table_value(OUTER, dia);
    if (!table_value(AREA, dia) || !outer) throw InputError("主筋の径を選択してください");
    const auto [grade, pitch] = _lookup(*cm.tbl, dia);
    // The table's pitch less the outer diameter is the gap between bars. _bar_layer adds the
    // diameter back to get the distance between layers.
    const double ak = pitch - *outer;
    b.top = {counts3(r, side, "nt1", "nt2", "nt3", who), dia, grade,
             size(real_or(r.beam(side, "dt_top"), 0.0, {who, "の dt（上端）"}), {who, "の dt（上端）"}), ak};
    b.bot = {counts3(r, side, "nb1", "nb2", "nb3", who), dia, grade,
             size(real_or(r.beam(side, "dt_bot"), 0.0, {who, "の dt（下端）"}), {who, "の dt（下端）"}), ak};
    if (const ojson* far = r.beam(side, "far"); far && far->is_object()) {
        // Far-end bars that do not read only take the far moments away, as every far-end fault does.
        try {
            // Only counts and dt come from the far record; diameter, grade and gap are those of
            // the near end. b.far is assigned after both groups have read, so it never holds half
            // a beam end.
            std::array<BarGroupIn, 2> f;
            f[0] = {far_counts(member(*far, "t"), {who, "の他端"}), dia, grade, real_or(member(*far, "dtt"), 0.0, who), ak};
            f[1] = {far_counts(member(*far, "b"), {who, "の他端"}), dia, grade, real_or(member(*far, "dtb"), 0.0, who), ak};
            b.far = f;
        } catch (const InputError&) {
            b.far.reset();
        }
    }
    b.span = length_at_most(real_or(r.beam(side, "span"), 0.0, {who, "のスパン"}), {who, "のスパン"});
    b.bb = size_at_most(real(r.beam(side, "bb"), {who, "の梁幅"}), {who, "の梁幅"});
    b.Db = size_at_most(real(r.beam(side, "Db"), {who, "の梁せい"}), {who, "の梁せい"});
    b.b1 = *size_at_most(real_or(r.beam(side, "b1"), 0.0, {who, "の b1"}), {who, "の b1"});
    b.Lf = length_at_most(real(r.beam(side, "Lf"), {who, "の内法スパン L"}), {who, "の内法スパン L"});
    b.face = length_at_most(real(r.beam(side, "face"), {who, "の柱面までの距離"}), {who, "の柱面までの距離"});
    b.sdia = cm.sdia;
    b.dts = cm.dts;
    const ojson* slab = r.beam(side, "slab");
    b.sside = slab ? text(slab) : "片側";
    // A zero spacing is how calc_beam learns that no slab bars count. The entered spacing survives
    // in spit0, because the far end may have a slab where this end has none.
    b.spit = (b.sside == "なし" || cm.slab_none) ? 0.0 : cm.spit;
    b.spit0 = cm.spit;
    if (cm.slab_none) {
        b.sside_far = "なし";
    } else {
        const ojson* sf = r.beam(side, "slab_far");
        // A blank far side means the same slab as here, which lets calc_beam reuse the slab force
        // of this end.
        b.sside_far = is_blank(sf) ? b.sside : text(sf);
    }
    b.sgrade = cm.sgrade;
    // Direct entries count only while the switch is on; values left in the case with the switch
    // off have no effect.
    if (cm.use_ov) {
        const ojson* ov = r.beam(side, "ov");
        auto o = [&](const char* k) { return real(member(ov, k), {who, "の直接入力 ", k}); };
        b.L0 = o("L0");
        b.b2 = o("b2");
        // With the slab switched off, a direct area must not be read: calc_beam prefers it to the
        // spacing and would bring the slab bars back.
        if (!cm.slab_none) b.as = o("as");
        b.jt = o("jt");
        b.jb = o("jb");
        b.Myt = o("Myt");
        b.Myb = o("Myb");
        b.Tut = o("Tut");
        b.Tub = o("Tub");
    }
    b.fac = fac;
    b.comp_of = comp_of;
    return b;
}

// The column shear QD is an ordinary entry and is read in either case. The others replace computed
// values and need the direct-entry switch; left blank, they let guarantee use its own.
LoadIn load_input(const ojson* rec, bool use_ov, const std::string& what) {
    LoadIn l;
    auto o = [&](const char* k) { return real(member(rec, k), {what, "の ", k}); };
    l.QD = o("QD");
    if (!use_ov) return l;
    l.Tu = o("Tu");
    l.Tu2 = o("Tu2");
    l.Qb = o("Qb");
    l.Qb2 = o("Qb2");
    l.Mb = o("Mb");
    l.Mb2 = o("Mb2");
    l.hc = o("hc");
    l.hc2 = o("hc2");
    return l;
}

bool one_of(const std::vector<std::string>& list, const std::string& s) {
    for (const auto& e : list)
        if (e == s) return true;
    return false;
}

// A collapse mode, 梁 or 柱; a blank gives `fallback`. Any other text would silently count as
// beam collapse and judge a joint whose columns yield first.
std::string collapse_mode(const ojson* v, const std::string& fallback, const char* what) {
    if (is_blank(v)) return fallback;
    const std::string m = trimmed(text(v, "?"));
    if (!one_of(MODES, m)) throw InputError(std::string("保証設計の崩壊形（") + what + "）「" + m + "」が不明です（梁 または 柱）");
    return m;
}

}  // namespace

// Done once per case and shared by both directions. All missing list marks are gathered into one
// message, so the user can correct them together.
Prepared prepare(const ojson& c) {
    Prepared p{list_patch(c), rebar_tbl(c)};
    if (!p.patch.missing.empty()) {
        std::string msg = "リストに無い符号：";
        for (size_t i = 0; i < p.patch.missing.size(); ++i) msg += (i ? "、" : "") + p.patch.missing[i];
        throw InputError(msg);
    }
    return p;
}

std::optional<CalcInput> to_calc(const ojson& c, char d) {
    // The shape is tested before prepare, so a direction without a joint shape returns nothing
    // instead of throwing over a missing list mark.
    if (!shape_of(c, d).shape) return std::nullopt;
    return to_calc(c, d, prepare(c));
}

// Reads the case into the input of one direction, with list values ahead of stored ones. Most
// entries are only bounded here; rules that tie them together, such as a positive height for a
// present column, are applied by check_direction.
std::optional<CalcInput> to_calc(const ojson& c, char d, const Prepared& prep) {
    const ShapeOf sh = shape_of(c, d);
    if (!sh.shape) return std::nullopt;
    const CaseReader r(c, prep.patch);
    CalcInput in;
    in.dir = d;
    const ojson* fc = r.col("fc");
    // Only an absent key gives the default strength of 30; a value that is present, even blank,
    // goes to fc_parse.
    const FcValue fv = fc ? fc_parse(fc) : FcValue{30.0, false};
    in.Fc = fv.Fc;
    in.light = fv.light;

    // A standard or a strength selection outside the lists would name no check at all.
    const ojson* st = member(c, "std");
    in.std_ = (!st || st->is_null()) ? std::string("旧規準") : text(st, "?");
    if (!STD_TEXT(in.std_)) throw InputError("規準「" + in.std_ + "」が不明です");
    const ojson* us = member(c, "ustr");
    in.ustr = is_blank(us) ? std::string("自動") : trimmed(text(us, "?"));
    // The selection is tested for 新規準 alone, since check_direction sets the strength itself under
    // the other two standards and ignores this text.
    if (in.std_ == "新規準" && !one_of(USTRS, in.ustr))
        throw InputError("保証設計の耐力「" + in.ustr + "」が不明です");

    in.skip_short = flag(member(c, "skip_short"));
    in.skip_gua = flag(member(c, "skip_gua"));
    in.slab_none_s = flag(member(c, "slab_none_s"));
    in.method = text(member(c, "method"));
    // Blank factors stay empty here; check_direction then takes 1.0 for the first stage and 1.1
    // for the guarantee design, and refuses values below 1.
    in.alpha_s = real(member(c, "alpha_s"), "一次設計の割増係数 α");
    in.alpha_u = real(member(c, "alpha_u"), "保証設計の割増係数 α");
    in.dj_coef = real(member(c, "dj_coef"), "Dj の係数");
    in.lim = real(member(c, "lim"), "判定値");
    in.hdia = text(member(c, "hdia"));
    in.hs = size(real(member(c, "hs"), "接合部補強筋の間隔"), "接合部補強筋の間隔");
    in.hsa = size(real(member(c, "hsa"), "上下柱の帯筋間隔"), "上下柱の帯筋間隔");

    const bool X = d == 'X';
    in.mode = collapse_mode(member(c, X ? "modeX" : "modeY"), "梁", X ? "X方向 正加力" : "Y方向 正加力");
    // A blank negative-loading mode follows the positive one, so in.mode must be set first.
    in.mode_n = collapse_mode(member(c, X ? "modeXn" : "modeYn"), in.mode, X ? "X方向 負加力" : "Y方向 負加力");
    const bool use_ov = flag(member(c, "use_ov"));
    // ldh is read without the direct-entry switch. When φA is given as well, check_direction takes
    // φA and does not use ldh.
    in.ldh = real(member(c, X ? "ldhX" : "ldhY"), X ? "ldhX" : "ldhY");
    if (use_ov) {
        in.phiA = real(member(c, X ? "phiAX" : "phiAY"), X ? "φA（X方向）" : "φA（Y方向）");
        in.Dbc = size_at_most(real(member(c, X ? "DbcX" : "DbcY"), X ? "Dbc（X方向）" : "Dbc（Y方向）"),
                      X ? "Dbc（X方向）" : "Dbc（Y方向）");
    }
    in.shape = *sh.shape;
    in.code = sh.code;
    const opt Dx = size_at_most(real(r.col("Dx"), "柱せい Dx"), "柱せい Dx");
    const opt Dy = size_at_most(real(r.col("Dy"), "柱せい Dy"), "柱せい Dy");
    // D is the column size along the direction and B the one across it. With Dx = 800 and Dy =
    // 600, X gets D = 800 and B = 600, and Y gets the reverse.
    in.D = X ? Dx : Dy;
    in.B = X ? Dy : Dx;
    const DirSides s = dir_sides(d);
    // Beams on both orthogonal sides raise the factor φ of Vju from 0.85 to 1.0 in
    // check_direction.
    in.orth_both = beam_present(c, s.orth1) && beam_present(c, s.orth2);
    in.hn = count(member(c, X ? "hnx" : "hny"), "接合部補強筋の本数");
    in.up = sh.above;
    in.dn = sh.below;
    // The height of an absent column is forced to 0 whatever the case still stores, because H is
    // (hu + hl)/2. With no upper column and hl = 3500, H is 1750.
    in.hu = in.up ? length_at_most(real_or(member(c, "hu"), 0.0, "上の柱の高さ hu"), "上の柱の高さ hu") : 0.0;
    in.hl = in.dn ? length_at_most(real_or(member(c, "hl"), 0.0, "下の柱の高さ hl"), "下の柱の高さ hl") : 0.0;
    const ojson* dir = member(c, X ? "X" : "Y");
    in.pos = load_input(member(dir, "pos"), use_ov, X ? "X方向 正加力" : "Y方向 正加力");
    in.neg = load_input(member(dir, "neg"), use_ov, X ? "X方向 負加力" : "Y方向 負加力");

    Common cm;
    cm.tbl = &prep.tbl;
    cm.sdia = text(member(c, "sdia"));
    cm.sgrade = slab_grade(*cm.tbl, cm.sdia);
    cm.dts = size(real_or(member(c, "dts"), 0.0, "スラブ筋の位置 dts"), "スラブ筋の位置 dts");
    cm.spit = size(real_or(member(c, "spit"), 0.0, "スラブ筋の間隔"), "スラブ筋の間隔");
    cm.slab_none = flag(member(c, "slab_none"));
    cm.use_ov = use_ov;

    for (char side : {s.left, s.right}) {
        BeamIn& slot = side == s.left ? in.L : in.R;
        if (!beam_present(c, side)) {
            slot = BeamIn{};
            continue;
        }
        const opt cs = beam_cos(r, side, beam_who(side, trimmed(text(r.beam(side, "name")))));
        // A blank cosθ or one of exactly 1 is a straight beam with its full strength; beam_cos has
        // already refused anything outside the range.
        const double fac = cs && *cs > 0.0 && *cs < 1.0 ? *cs : 1.0;
        slot = beam_input(r, cm, side, fac, std::nullopt);
    }
    // An inclined beam acts with cosθ in its own direction and with sinθ, as a beam of the side
    // it leans to, in the other; when both orthogonal beams lean to one side the second wins.
    std::optional<char> comp[2];
    // Index 0 is the left side of this direction and index 1 the right, as in comp.
    double comp_cos[2] = {0, 0};
    for (char ob : {s.orth1, s.orth2}) {
        if (!beam_present(c, ob)) continue;
        const opt cs = beam_cos(r, ob, beam_who(ob, trimmed(text(r.beam(ob, "name")))));
        // A beam with no cosθ, or with cosθ = 1, has no component across its own direction.
        if (!cs || !(*cs < 1.0)) continue;
        const auto lean = side_code(trimmed(text(r.beam(ob, "skew_side"))));
        for (int k = 0; k < 2; ++k)
            if (lean && *lean == (k == 0 ? s.left : s.right)) {
                comp[k] = ob;
                comp_cos[k] = *cs;
            }
    }
    for (int k = 0; k < 2; ++k) {
        if (!comp[k]) continue;
        // sinθ from cosθ: 0.8 gives √(1 − 0.64) = 0.6. Since 0 < cosθ < 1 here, the root is real
        // and the factor lies between 0 and 1.
        const double f = std::sqrt(1.0 - comp_cos[k] * comp_cos[k]);
        (k == 0 ? in.L2 : in.R2) = beam_input(r, cm, *comp[k], f, *comp[k]);
    }
    return in;
}

// A mixed code stands for alternating small and large bars and takes the mean of their areas: 71
// and 127 would give 99. An unknown code gives nothing, and the caller decides whether that
// matters.
opt slab_area(const std::string& sdia) {
    if (auto a = table_value(AREA, sdia)) return a;
    for (const auto& m : SLAB_BARS_MIX)
        if (m.code == sdia) return (*table_value(AREA, m.small) + *table_value(AREA, m.large)) / 2.0;
    return std::nullopt;
}

// A mixed code takes the grade of its larger bar. The first matching table row wins, and SD295 is
// used when no row matches.
std::string slab_grade(const rebar_table::Table& tbl, const std::string& sdia) {
    std::string bar = sdia;
    for (const auto& m : SLAB_BARS_MIX)
        if (m.code == sdia) bar = std::string(m.large);
    for (const auto& row : tbl)
        if (row.dia == bar) return row.grade;
    return "SD295";
}

// Turns the bars of one face into effective depth, steel area and yield force, treating up to
// three layers as one group acting at its centroid.
BarGroup _bar_layer(const BarGroupIn& b, double Db, const std::string& who) {
    BarGroup g;
    g.n1 = b.n[0];
    g.n2 = b.n[1];
    g.n3 = b.n[2];
    // A negative count would offset a layer and still pass the total: refuse it.
    if (g.n1 < 0 || g.n2 < 0 || g.n3 < 0)
        throw InputError((who.empty() ? std::string("梁") : who) + "の主筋の本数に負の値があります");
    g.n = g.n1 + g.n2 + g.n3;
    if (g.n <= 0) throw InputError("主筋の本数を入力してください");
    auto a = table_value(AREA, b.dia);
    auto od = table_value(OUTER, b.dia);
    if (!a || !od) throw InputError("主筋の径「" + b.dia + "」が不明です");
    g.dia = b.dia;
    g.grade = b.grade;
    g.a = *a;
    g.dt1 = b.dt1;
    g.p = b.ak + *od;
    // Layers 2 and 3 lie one and two pitches behind the first, so the centroid moves by p·(n2 +
    // 2·n3)/n. With 4 + 2 bars, dt1 = 70 and p = 60 it is 70 + 60×2/6 = 90. The total n is known
    // to be positive here.
    g.dt = g.dt1 + g.p * double(g.n2 + 2 * g.n3) / double(g.n);
    g.d = Db - g.dt;
    if (g.d <= 0) throw InputError("梁の有効せいが 0 以下です");
    g.sy = sigma(g.grade);
    g.at = double(g.n) * g.a;
    // mm² times N/mm², divided by 1000, gives kN.
    g.T = g.at * g.sy / 1000.0;
    return g;
}

// Computes the strengths from the bars into e.calc, then fills e.v with the direct entry or the
// computed value of each. The joint checks work from e.v. A direct entry replaces its own value
// alone: a given Myt leaves Tut as computed.
BeamEnd calc_beam(const BeamIn& bm, const CalcInput& c) {
    BeamEnd e;
    const std::string who = beam_who(bm.side, trimmed(bm.name));
    if (!bm.Db || !bm.bb || *bm.Db <= 0 || *bm.bb <= 0) throw InputError("梁幅・梁せいを入力してください");
    e.Db = *bm.Db;
    e.bb = *bm.bb;
    e.span = bm.span;
    e.name = bm.name;
    e.side = bm.side;
    const double B = c.B.value_or(0.0), D = c.D.value_or(0.0);
    // The clear span comes from Lf, then the direct entry L0, then span less column depth; 0
    // counts as blank in both entries. A span of 6000 with D = 800 gives 5200. A result of 0 or
    // less is not refused here, as node_moment does so where it has to divide by it.
    if (bm.Lf && *bm.Lf != 0.0) {
        e.L0 = *bm.Lf;
        e.L0_how = "入力";
    } else if (bm.L0 && *bm.L0 != 0.0) {
        e.L0 = *bm.L0;
        e.L0_how = "入力";
    } else {
        e.L0 = e.span - D;
        e.L0_how = "ℓb−D";
    }
    e.face = bm.face && *bm.face != 0.0 ? *bm.face : D / 2.0;
    e.b1 = bm.b1;
    // The rest of the column width: B = 800, bb = 400 and b1 = 100 leave 300. It turns negative
    // when the beam runs past the column face.
    e.b2 = bm.b2 ? *bm.b2 : B - e.bb - e.b1;
    e.top = _bar_layer(bm.top, e.Db, who);
    e.bot = _bar_layer(bm.bot, e.Db, who);
    // May be empty; that is an error only when a slab spacing is given without a direct area.
    const opt a1 = slab_area(bm.sdia);
    if (bm.as) {
        e.as = *bm.as;
        e.as_how = "直接入力";
    } else if (bm.spit > 0) {
        if (!a1) throw InputError("スラブ筋の径を入力してください");
        const int k = bm.sside == "両側" ? 2 : 1;
        // Bars in a 1 m strip, times two for a slab on both sides: spacing 200 and area 71 give
        // 5×71×2 = 710.
        e.as = 1000.0 / bm.spit * *a1 * k;
        e.as_how = "1000/" + fmt_g(bm.spit) + "×" + fmt_g(*a1) + "×" + std::to_string(k);
    } else {
        e.as = 0.0;
        e.as_how = "なし";
    }
    const std::string sg = bm.sgrade.empty() ? std::string("SD295") : bm.sgrade;
    e.sys = e.as > 0 ? sigma(sg) : 0.0;
    e.Ts = e.as * e.sys / 1000.0;
    e.ds = e.Db - bm.dts;
    auto& k = e.calc;
    k.jt = 0.875 * e.top.d;
    k.jb = 0.875 * e.bot.d;
    // Slab bars work only when the top is in tension, so Ts enters Myt and Tut but not Myb and
    // Tub. With T = 1000, d = 600, Ts = 200 and ds = 650, Myt is 0.9×(600000 + 130000)/1000 = 657.
    k.Myt = 0.9 * (e.top.T * e.top.d + e.Ts * e.ds) / 1000.0;
    k.Myb = 0.9 * e.bot.T * e.bot.d / 1000.0;
    k.Tut = e.top.T + e.Ts;
    k.Tub = e.bot.T;
    if (bm.far) {
        // The far end shares this end's depth and slab bar position. If its bars fail a check,
        // e.far is dropped and node_moment falls back to the span ratio.
        try {
            const BarGroup ft = _bar_layer((*bm.far)[0], e.Db, who);
            const BarGroup fb = _bar_layer((*bm.far)[1], e.Db, who);
            double Ts_far = e.Ts;
            // The slab force is worked out anew only when the far slab differs and no direct area
            // is given; a direct area holds for both ends. It uses spit0, since spit is 0 when
            // this end has no slab.
            if (!bm.sside_far.empty() && bm.sside_far != bm.sside && !bm.as) {
                const int kf = bm.sside_far == "なし" ? 0 : bm.sside_far == "両側" ? 2 : 1;
                Ts_far = bm.spit0 > 0 && a1 ? 1000.0 / bm.spit0 * *a1 * kf * sigma(sg) / 1000.0 : 0.0;
            }
            e.far = FarMoments{0.9 * (ft.T * ft.d + Ts_far * e.ds) / 1000.0, 0.9 * fb.T * fb.d / 1000.0};
        } catch (const InputError&) {
            e.far.reset();
        }
    }
    // The top yield moment without slab bars, which the first stage takes when its slab is
    // switched off, unless Myt was given directly.
    e.Myt0 = 0.9 * e.top.T * e.top.d / 1000.0;
    // An entered 0 counts as given here, unlike in the clear span and face entries above.
    auto take = [](const opt& ov, double computed, double& out, bool& is_ov) {
        is_ov = ov.has_value();
        out = is_ov ? *ov : computed;
    };
    take(bm.jt, k.jt, e.v.jt, e.jt_ov);
    take(bm.jb, k.jb, e.v.jb, e.jb_ov);
    take(bm.Myt, k.Myt, e.v.Myt, e.Myt_ov);
    take(bm.Myb, k.Myb, e.v.Myb, e.Myb_ov);
    take(bm.Tut, k.Tut, e.v.Tut, e.Tut_ov);
    take(bm.Tub, k.Tub, e.v.Tub, e.Tub_ov);
    // Yield moments, bar forces and the slab bar area are sizes: one given directly with the
    // sign of analysis output would lower Σ My/j or Tu and pass the joint.
    for (const auto& [ov, key] : {std::pair{&bm.Myt, "Myt"}, std::pair{&bm.Myb, "Myb"}, std::pair{&bm.Tut, "Tut"},
                                  std::pair{&bm.Tub, "Tub"}, std::pair{&bm.as, "as"}})
        if (*ov && **ov < 0) throw InputError(who + "の直接入力 " + key + " は 0 以上の値を入力してください");
    // Σ My/j divides by j: a j given directly must be positive.
    if ((e.jt_ov && e.v.jt <= 0) || (e.jb_ov && e.v.jb <= 0))
        throw InputError(who + "の応力中心距離 j の直接入力は正の値を入力してください");
    // The factor is only carried along: the strengths in e.v are those of the whole beam, and the
    // joint checks multiply by fac themselves. Applying it here too would count it twice.
    e.fac = bm.fac;
    e.comp_of = bm.comp_of;
    return e;
}

}  // namespace torvi::rcjoint
