/*
 * Turns the type and dimensions of a rolled steel section into its property record, and joins the
 * built-in tables and the registered sections into one catalogue. Both props overloads reduce
 * their input to finite numbers and meet in props_of, which returns the stored record of a
 * built-in section or has compute check and calculate another one. The built-in entries and
 * records are made together at first use and shared by props_of, catalog and nearest_by_Ix.
 * Registered sections are fetched from custom_list() at each call and not kept here.
 */
#include "tools/crane/crane_sections.h"

#include <cmath>
#include <numbers>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/crane/crane_custom.h"

namespace torvi::crane {

// Constant-initialised, so the tables are there before any other static needs them.
constinit const std::array<HGroup, 3> H_GROUPS{{
    {"H-細幅", sbeam::H_NARROW},
    {"H-中幅", sbeam::H_MEDIUM},
    {"H-広幅", sbeam::H_WIDE},
}};

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

const char* const MSG_NOT_NUMBER = "部材の寸法を確認してください";
const char* const MSG_SELECT = "部材を選択してください";

InputError bad_dims(const std::string& lab) { return InputError("部材 " + lab + " の寸法を確認してください"); }

bool positive_finite(double x) { return finite(x) && x > 0; }

// The built-in entries and their records, computed once per process.
struct Builtin {
    std::vector<CatalogEntry> entries;
    std::vector<MemberProps> props;
};

MemberProps compute(const std::string& type, const std::vector<double>& d, const std::string& lab);

// entries[i] and props[i] belong to the same section, and the lookups below rely on that. The
// local static is filled by the first caller, with other threads waiting. Table rows pass through
// the same checks in compute as other input, so a row that fails them would throw from that first
// call.
const Builtin& builtin() {
    static const Builtin b = [] {
        Builtin out;
        for (const HGroup& g : H_GROUPS)
            for (const sbeam::HRow& r : g.rows)
                out.entries.push_back({g.name, "H", {r.H, r.B, r.tw, r.tf, r.r}, "", false});
        for (const IRow& r : I_TABLE)
            out.entries.push_back({GROUP_I, "I", {r.H, r.B, r.tw, r.tf, r.r1, r.r2}, "", false});
        for (CatalogEntry& e : out.entries) {
            e.label = label(e.type, e.dims);
            out.props.push_back(compute(e.type, e.dims, e.label));
        }
        return out;
    }();
    return b;
}

// Flange thickness at the toe end of the taper (t1 of i_props); the flange has no toe when it is
// not positive.
double i_toe_thickness(double B, double tw, double tf, double r2) {
    // These are the steps of i_props up to its t1 and have to stay in agreement with them. For
    // 100×75×5×8 with a toe radius of 3.5, c2 is about 14.49, t0 about 5.96 and the result about
    // 2.50 mm.
    const double al = (I_THETA - 90.0) * DEG;
    const double c2 = (B - tw) / 4 - r2 + r2 * std::sin(al);
    const double t0 = tf - c2 * std::tan(al);
    return t0 - r2 * std::cos(al);
}

// The record of dimensions already read as numbers, with the checks that make it a section.
MemberProps compute(const std::string& type, const std::vector<double>& d, const std::string& lab) {
    // Relies on its callers for two things: at least n dimensions, since d is indexed without a
    // check, and finite values, since a NaN would slip through the comparisons below.
    const size_t n = dim_count(type);
    const double H = d[0], B = d[1], tw = d[2], tf = d[3];
    for (size_t k = 0; k < n; ++k)
        if (d[k] < 0 || d[k] > entry::sane::SECTION_MM) throw bad_dims(lab);
    // The web needs some height between the flanges and the flanges have to stand out beyond the
    // web. Only the radii may be 0.
    if (H <= 0 || B <= 0 || tw <= 0 || tf <= 0 || H <= 2 * tf || B <= tw) throw bad_dims(lab);
    MemberProps p;
    if (type == "I") {
        const double bp = (B - tw) / 2;
        // The outstand has to be longer than the toe radius, and some flange has to remain above
        // the toe arc; otherwise pieces of i_props would get a zero or negative size.
        if (bp <= d[5] || !(i_toe_thickness(B, tw, tf, d[5]) > 0)) throw bad_dims(lab);
        p = i_props(H, B, tw, tf, d[4], d[5]);
    } else {
        // Assigns only the base part of the record, so r1 and r2 keep their 0.
        static_cast<sbeam::SectionProps&>(p) = sbeam::h_props(H, B, tw, tf, d[4], 400);
    }
    p.type = type;
    p.label = lab;
    // The factor 1e-6 turns mm² into m², so 10 000 mm² enters as 0.01 m².
    p.w = p.A * 1e-6 * sbeam::GAMMA_STEEL;
    p.has_label = true;
    // A, Ix and Iy have to be positive as well as finite, because radii of gyration are divided
    // out of them; the other properties only have to be finite.
    if (!positive_finite(p.A) || !positive_finite(p.Ix) || !positive_finite(p.Iy) || !finite(p.Zx) ||
        !finite(p.Zy) || !finite(p.J) || !finite(p.Iw) || !finite(p.i_f))
        throw bad_dims(lab);
    return p;
}

MemberProps props_of(const std::string& type, const std::vector<double>& dims) {
    const size_t n = dim_count(type);
    // Also the guard for the comparison below, which reads as many values from dims as the
    // built-in entry has. Dimensions beyond the type's count are ignored.
    if (n == 0 || dims.size() < n) throw InputError(MSG_SELECT);
    const Builtin& b = builtin();
    for (size_t i = 0; i < b.entries.size(); ++i) {
        const CatalogEntry& e = b.entries[i];
        // Only exactly equal dimensions count as built-in, radii included; a section that differs
        // in its radius alone is calculated anew.
        if (e.type == type && std::equal(e.dims.begin(), e.dims.end(), dims.begin())) return b.props[i];
    }
    return compute(type, dims, label(type, dims));
}

// Accepts a finite number or a text that parse_number can read; other JSON values, such as null or
// a list, give no number.
std::optional<double> dim_number(const ojson& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return finite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

}  // namespace

size_t dim_count(std::string_view type) {
    for (const TypeDims& t : DIM_NAMES)
        if (type == t.type) return t.names.size();
    return 0;
}

ojson Member::to_json() const {
    ojson d = ojson::array();
    for (double v : dims) d.push_back(v);
    return ojson{{"type", type}, {"dims", std::move(d)}};
}

ojson MemberProps::to_json() const {
    ojson j = ojson::object();
    j["kind"] = kind;
    j["type"] = type;
    j["label"] = label;
    j["H"] = H;
    j["B"] = B;
    j["tw"] = tw;
    j["tf"] = tf;
    if (type == "I") {
        j["r1"] = r1;
        j["r2"] = r2;
    } else {
        j["r"] = r;
    }
    for (auto [k, v] : {std::pair{"A", A}, {"Ix", Ix}, {"Iy", Iy}, {"Zx", Zx}, {"Zy", Zy}, {"ix", ix}, {"iy", iy},
                        {"J", J}, {"Iw", Iw}, {"i_f", i_f}, {"Af", Af}, {"Aw", Aw}, {"w", w}})
        j[k] = v;
    return j;
}

std::string label(const std::string& type, const std::vector<double>& dims) {
    const bool is_i = type == "I";
    // The last radius stays out of the label, so sections that differ only in it share one. The
    // minimum lets a list that is too short still give a label, which error messages can use.
    const size_t n = std::min(dims.size(), size_t(is_i ? 5 : 4));
    std::string s = is_i ? "I-" : "H-";
    for (size_t k = 0; k < n; ++k) {
        if (k) s += is_i ? "×" : "x";
        s += sbeam::fmt_num(dims[k]);
    }
    return s;
}

// Adds up one quarter of the section, with x measured from the middle of the web and y from
// mid-depth, and multiplies by four at the end. The half web takes the full half depth and the
// flange pieces start at its face, so no area is counted twice.
MemberProps i_props(double H, double B, double tw, double tf, double r1, double r2) {
    const double th = I_THETA * DEG;
    // With I_THETA at 98° the three angles are 8°, 41° and 82°.
    const double al = th - PI / 2;    // taper of the flange's inner face
    const double be = PI / 2 - th / 2;  // half the angle the web fillet turns through, from its tangents
    const double ga = PI - th;        // angle of the toe sector
    const double sa = std::sin(al), ca = std::cos(al), ta = std::tan(al);
    const double sb = std::sin(be), cb = std::cos(be), tb = std::tan(be);

    const double bp = (B - tw) / 2;
    // c1 is the run of the taper from the web face to the toe arc, c2 the run from the middle of
    // the outstand, where tf applies. Hence t0 is tf less the drop e2, and the flange is t0 + e1
    // thick at the web. For 300×150×8×13 with a toe radius of 6: c2 ≈ 30.3, e2 ≈ 4.3, t0 ≈ 8.7, e1
    // ≈ 9.3, so about 18 mm at the web.
    const double c1 = bp - r2 + r2 * sa;
    const double c2 = (B - tw) / 4 - r2 + r2 * sa;
    const double e1 = c1 * ta, e2 = c2 * ta;
    const double t0 = tf - e2;
    const double t1 = t0 - r2 * ca;
    // Distance of the centroid of the toe sector from the centre of its arc.
    const double g = (2.0 / 3.0) * r2 * std::sin(ga / 2) / (ga / 2);
    // The fillet is the area between its two tangents and the arc, r1²(tan β − β), positive for an
    // angle between 0 and 90°, so the divisions by k hold. p and q are the distances of its
    // centroid from the web face and, downwards, from the corner where web and taper meet.
    const double k = 3 * (tb - be);
    const double p = (1 - sb * sb * tb / k) * r1;
    const double q = (tb - sb * sb * tb * tb / k) * r1;
    const double r2_4 = std::pow(r2, 4), r1_4 = std::pow(r1, 4);
    const double sb4 = std::pow(sb, 4);

    // Area, centroid and the second moments about the piece's own centroidal axes.
    struct Piece {
        double a, x, y, Ixo, Iyo;
    };
    const double h2 = H / 2, w2 = tw / 2;
    const Piece pieces[] = {
        // half web
        {w2 * h2, tw / 4, H / 4, w2 * std::pow(h2, 3) / 12, h2 * std::pow(w2, 3) / 12},
        // flange rectangle of thickness t0 up to the toe
        {t0 * (bp - r2), w2 + (bp - r2) / 2, h2 - t0 / 2, (bp - r2) * std::pow(t0, 3) / 12,
         t0 * std::pow(bp - r2, 3) / 12},
        // rectangle at the toe
        {r2 * t1, w2 + bp - r2 / 2, h2 - t1 / 2, r2 * std::pow(t1, 3) / 12, t1 * std::pow(r2, 3) / 12},
        // toe sector: a circular sector of angle γ whose bisector makes γ/2 with the horizontal
        {(ga / 2) * r2 * r2, w2 + bp - r2 + g * std::cos(ga / 2), h2 - t1 - g * std::sin(ga / 2),
         (r2_4 / 8) * (ga - 0.5 * std::sin(2 * ga)) - std::pow(g * std::sin(ga / 2), 2) * (ga / 2) * r2 * r2,
         0.5 * (0.25 * ga * r2_4 * (1 + std::sin(ga) * std::cos(ga) / ga)) -
             std::pow(g * std::sin(ga / 2 + al), 2) * 0.5 * ga * r2 * r2},
        // toe triangle between the sector and the flange rectangle
        {0.5 * r2 * r2 * sa * ca, w2 + bp - r2 + r2 * sa / 3, h2 - t1 - (2.0 / 3.0) * r2 * ca,
         r2 * sa * std::pow(r2 * ca, 3) / 36, r2 * ca * std::pow(r2 * sa, 3) / 36},
        // taper wedge under the flange rectangle
        {c1 * e1 / 2, w2 + c1 / 3, h2 - t0 - e1 / 3, c1 * std::pow(e1, 3) / 36, e1 * std::pow(c1, 3) / 36},
        // web fillet
        {r1 * r1 * (tb - be), w2 + p, h2 - t0 - e1 - q,
         r1_4 * (tb * (tb * tb + sb * sb) / 6 - (3 * be - sb * cb * (3 - 2 * sb * sb)) / 12 -
                 sb4 * std::pow(tb, 4) / (9 * (tb - be))),
         r1_4 * (sb4 * tb / 3 + (sb * cb * (1 + 2 * sb * sb) - be) / 4 - sb4 * tb * tb / (9 * (tb - be)))},
    };
    double A = 0, Ix = 0, Iy = 0;
    for (const Piece& pc : pieces) {
        A += pc.a;
        // Parallel axis theorem: area times squared distance moves each piece's own second moment
        // to the axes of the whole section.
        Ix += pc.a * pc.y * pc.y + pc.Ixo;
        Iy += pc.a * pc.x * pc.x + pc.Iyo;
    }

    MemberProps out;
    out.kind = sbeam::kind_name(sbeam::Kind::H);
    out.H = H;
    out.B = B;
    out.tw = tw;
    out.tf = tf;
    out.r1 = r1;
    out.r2 = r2;
    out.A = 4 * A;
    out.Ix = 4 * Ix;
    out.Iy = 4 * Iy;
    out.Zx = out.Ix / (H / 2);
    out.Zy = out.Iy / (B / 2);
    out.ix = std::sqrt(out.Ix / out.A);
    out.iy = std::sqrt(out.Iy / out.A);
    // Torsion constant of three thin rectangles, with tf as the flange thickness and the web taken
    // between the flange centre lines; fillets and taper do not enter.
    out.J = (2 * B * std::pow(tf, 3) + (H - tf) * std::pow(tw, 3)) / 3;
    out.Iw = out.Iy * (H - tf) * (H - tf) / 4;
    // Radius of gyration about the weak axis of one flange with the web down to a sixth of the
    // depth; the web part adds to the area but not to the second moment. The divisor equals tf(B −
    // tw) + tw·H/6, so it stays positive while B > tw.
    out.i_f = std::sqrt((tf * std::pow(B, 3) / 12) / (B * tf + tw * (H / 6 - tf)));
    out.Af = B * tf;
    out.Aw = (H - 2 * tf) * tw;
    return out;
}

// A record without a type counts as H. A type that is not text becomes empty, and dims that are
// missing or not an array give an empty list; both end in the "select a member" error of props_of.
// An unreadable dimension is reported first, whatever the type.
MemberProps props(const ojson& sec) {
    std::string type = "H";
    const ojson* dims = nullptr;
    if (sec.is_object()) {
        if (auto it = sec.find("type"); it != sec.end()) type = it->is_string() ? it->get<std::string>() : "";
        if (auto it = sec.find("dims"); it != sec.end() && it->is_array()) dims = &*it;
    }
    std::vector<double> d;
    if (dims)
        for (const ojson& v : *dims) {
            const auto x = dim_number(v);
            if (!x) throw InputError(MSG_NOT_NUMBER);
            d.push_back(*x);
        }
    return props_of(type, d);
}

MemberProps props(const Member& m) {
    // Has to come before props_of, because the range checks in compute do not catch a NaN.
    for (double v : m.dims)
        if (!finite(v)) throw InputError(MSG_NOT_NUMBER);
    return props_of(m.type, m.dims);
}

FlangeProps flange_props(const sbeam::SectionProps& p) {
    FlangeProps f;
    f.A = p.B * p.tf;
    f.Iy = p.tf * p.B * p.B * p.B / 12;
    // For a flange of 200 × 16 mm: Iy ≈ 10.67e6 mm⁴, and divided by the half width of 100 mm, Zy ≈
    // 106 667 mm³.
    f.Zy = f.Iy / (p.B / 2);
    return f;
}

// Returns a copy the caller may change. Built-in entries come first, so their indices stay the
// same whatever is registered. Registered dimensions are not checked here, so a caller has to
// expect props to throw for them.
std::vector<CatalogEntry> catalog() {
    std::vector<CatalogEntry> out = builtin().entries;
    for (const Member& m : custom_list())
        out.push_back({m.type == "I" ? GROUP_CUSTOM_I : GROUP_CUSTOM_H, m.type, m.dims, label(m.type, m.dims), true});
    return out;
}

std::optional<CatalogEntry> find(const std::string& lab) {
    // The list is a temporary that lasts for the loop, so the match can be moved out of it.
    // Built-in entries come first and win over a registered one with the same label.
    for (CatalogEntry& e : catalog())
        if (e.label == lab) return std::move(e);
    return std::nullopt;
}

// One pass keeps two candidates: the largest Ix seen so far and the smallest area among those that
// reach I_cm4. The entry count as index means that none has reached it yet, and on equal areas the
// earlier entry stays.
ojson nearest_by_Ix(double I_cm4) {
    const Builtin& b = builtin();
    size_t largest = 0, lightest = b.entries.size();
    bool any = false;
    for (size_t i = 0; i < b.entries.size(); ++i) {
        if (b.entries[i].type != "H") continue;
        const MemberProps& p = b.props[i];
        // Without the flag the first H section would be compared with entry 0, whatever its type.
        if (!any || p.Ix > b.props[largest].Ix) largest = i;
        any = true;
        if (p.Ix / 1e4 >= I_cm4 && (lightest == b.entries.size() || p.A < b.props[lightest].A)) lightest = i;
    }
    const size_t pick = lightest < b.entries.size() ? lightest : largest;
    // Whole dimensions as integers, as the tables and the default member write them.
    ojson dims = ojson::array();
    for (double v : b.entries[pick].dims)
        if (v == std::floor(v)) dims.push_back(static_cast<long long>(v));
        else dims.push_back(v);
    return ojson{{"type", "H"}, {"dims", std::move(dims)}};
}

std::vector<std::string> sec_groups() {
    std::vector<std::string> out;
    for (const HGroup& g : H_GROUPS) out.push_back(g.name);
    out.push_back(GROUP_I);
    for (const Member& m : custom_list()) {
        const std::string g = m.type == "I" ? GROUP_CUSTOM_I : GROUP_CUSTOM_H;
        // Names the group once however many sections it holds; it disappears when the last
        // registered section of its type is deleted.
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

}  // namespace torvi::crane
