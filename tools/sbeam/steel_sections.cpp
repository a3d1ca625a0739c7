/*
 * Computes the properties of H, channel, box, plate and pipe sections from their dimensions in mm.
 * section_props is the entry point: it validates the input, hands it to the function for the
 * shape, then adds the label and the weight per metre. Channels are looked up in a table, while
 * the other shapes are calculated and finished by finish_moduli. catalogue_props runs the table
 * rows through the same path once and keeps the results, which catalogue_index searches by label.
 * Unusable input ends in an InputError with a message for the user.
 */
#include "tools/sbeam/steel_sections.h"

#include <cmath>
#include <numbers>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::sbeam {

namespace {

constexpr double PI = std::numbers::pi;

const char* const MSG_ENTER = "断面寸法を入力してください";
const char* const MSG_CHECK = "断面寸法を確認してください";

// Zx, Zy, ix, iy from the moments of inertia and the area.
void finish_moduli(SectionProps& p) {
    // H, B, A, Ix and Iy must be set beforehand. Half of B as the edge distance holds just for
    // sections symmetric about the weak axis, so channels take their moduli from the table
    // instead.
    p.Zx = p.Ix / (p.H / 2.0);
    p.Zy = p.Iy / (p.B / 2.0);
    p.ix = std::sqrt(p.Ix / p.A);
    p.iy = std::sqrt(p.Iy / p.A);
}

// Second moment about the axis across the bending direction of a rounded-corner tube with
// outer depth h (in the bending direction), outer width b, wall t and outer corner radius r:
// the two walls along the bending direction, the two flat walls across it (b − 2r wide) and
// the four quarter annuli of radii r and r − t.
double rounded_tube_I(double h, double b, double t, double r) {
    const double ri = r - t;
    // Two walls of t·(h − 2r)³/12 each make the divisor 6.
    const double walls = t * std::pow(h - 2 * r, 3) / 6.0;
    const double flats = (b - 2 * r) / 12.0 * (std::pow(h, 3) - std::pow(h - 2 * t, 3));
    // Inertia of four quarter discs about their own centroids, outer minus inner; the shift to the
    // tube axis follows in the return line.
    const double own = (PI / 4.0 - 16.0 / (9.0 * PI)) * (std::pow(r, 4) - std::pow(ri, 4));
    // Distance from the tube axis to the centroid of an outer quarter disc, which lies 4r/(3π)
    // beyond the corner centre. With h = 200 and r = 25 it is 100 + 10.6 − 25 = 85.6.
    const double d_out = h / 2.0 + 4.0 * r / (3.0 * PI) - r;
    const double d_in = (h - 2 * t) / 2.0 + 4.0 * ri / (3.0 * PI) - ri;
    return walls + flats + own + d_out * d_out * PI * r * r - d_in * d_in * PI * ri * ri;
}

std::optional<double> dim_number(const ojson& v) {
    if (v.is_boolean()) return std::nullopt;
    if (v.is_number()) {
        double d = v.get<double>();
        return finite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

}  // namespace

// The keys depend on the kind, so a reader must not expect J, Iw or i_f for each section. Label
// and weight appear just for sections that went through section_props, which sets has_label.
ojson SectionProps::to_json() const {
    ojson j = ojson::object();
    j["kind"] = kind;
    j["H"] = H;
    j["B"] = B;
    const bool hk = kind == "H" || kind == "CH";
    if (hk) {
        j["tw"] = tw;
        j["tf"] = tf;
    } else {
        j["t"] = t;
    }
    if (kind == "H" || kind == "BOX") j["r"] = r;
    if (kind == "BOX") j["box_kind"] = box_kind.empty() ? ojson(nullptr) : ojson(box_kind);
    j["A"] = A;
    j["Ix"] = Ix;
    j["Iy"] = Iy;
    j["Zx"] = Zx;
    j["Zy"] = Zy;
    j["ix"] = ix;
    j["iy"] = iy;
    if (hk || kind == "PLATE") {
        j["J"] = J;
        j["Iw"] = Iw;
    }
    if (hk) {
        j["i_f"] = i_f;
        j["Af"] = Af;
    }
    j["Aw"] = Aw;
    if (has_label) {
        j["label"] = label;
        j["w"] = w;
    }
    return j;
}

SectionProps h_props(double H, double B, double tw, double tf, double r, int n) {
    SectionProps p;
    p.kind = "H";
    p.H = H;
    p.B = B;
    p.tw = tw;
    p.tf = tf;
    p.r = r;
    const double hw = H - 2 * tf;
    // The last term is the area of the four fillets, each a square of side r less a quarter disc;
    // r = 13 adds about 145 mm2.
    p.A = 2 * B * tf + hw * tw + 4 * (1 - PI / 4) * r * r;
    p.Ix = (B * H * H * H - (B - tw) * hw * hw * hw) / 12.0;
    p.Iy = (2 * tf * B * B * B + hw * tw * tw * tw) / 12.0;
    if (r > 0) {
        // Simpson's rule needs an even number of intervals, at least two, so n = 5 becomes 6.
        if (n < 2) n = 2;
        if (n % 2) ++n;
        const double h = r / n;
        double sx = 0, sy = 0;
        for (int k = 0; k <= n; ++k) {
            const double u = k * h;
            // Fillet width at distance u from the flange or web face, falling from r to 0. By
            // symmetry one width serves both axes. The lower bound of zero keeps rounding from
            // putting a negative number under the root.
            const double f = k == n ? 0.0 : r - std::sqrt(std::max(r * r - (r - u) * (r - u), 0.0));
            const double wgt = (k == 0 || k == n) ? 1.0 : (k % 2 ? 4.0 : 2.0);
            sx += wgt * f * (hw / 2 - u) * (hw / 2 - u);
            sy += wgt * f * (tw / 2 + u) * (tw / 2 + u);
        }
        // Four equal fillets times the h/3 of Simpson's rule.
        p.Ix += 4 * sx * h / 3;
        p.Iy += 4 * sy * h / 3;
    }
    p.J = 2 * B * tf * tf * tf / 3 + hw * tw * tw * tw / 3;
    p.Iw = p.Iy * (H - tf) * (H - tf) / 4;
    p.i_f = std::sqrt((tf * B * B * B / 12 + (hw / 6) * tw * tw * tw / 12) / (B * tf + (hw / 6) * tw));
    finish_moduli(p);
    p.Af = B * tf;
    p.Aw = hw * tw;
    return p;
}

SectionProps channel_props(double H, double B, double tw, double tf) {
    // Dimensions must match a table row to within 1e-9; there is no interpolation, and a size
    // outside the table throws.
    for (const auto& c : CHANNEL_PROPS) {
        if (std::fabs(c.H - H) < 1e-9 && std::fabs(c.B - B) < 1e-9 && std::fabs(c.tw - tw) < 1e-9 &&
            std::fabs(c.tf - tf) < 1e-9) {
            SectionProps p;
            p.kind = "CH";
            p.H = H;
            p.B = B;
            p.tw = tw;
            p.tf = tf;
            // Table values in cm units become mm units here.
            p.A = c.A * 100;
            p.Ix = c.Ix * 1e4;
            p.Iy = c.Iy * 1e4;
            p.Zx = c.Zx * 1e3;
            p.Zy = c.Zy * 1e3;
            p.ix = c.ix * 10;
            p.iy = c.iy * 10;
            p.J = c.J * 1e4;
            p.Iw = c.Iw * 1e6;
            p.Af = c.Af;
            const double hw = H - 2 * tf;
            p.Aw = hw * tw;
            // Radius of gyration of the flange with a sixth of the web about their own
            // centroid: the channel is not symmetric about its weak axis.
            const double a1 = B * tf, a2 = (hw / 6) * tw;
            // Centroid measured from the back of the web. For 100×50×5×7.5 the areas are 375 and
            // 70.8, which gives xg of about 21.4 mm.
            const double xg = (a1 * B / 2 + a2 * tw / 2) / (a1 + a2);
            const double If = tf * B * B * B / 12 + a1 * (B / 2 - xg) * (B / 2 - xg) +
                              (hw / 6) * tw * tw * tw / 12 + a2 * (tw / 2 - xg) * (tw / 2 - xg);
            p.i_f = std::sqrt(If / (a1 + a2));
            return p;
        }
    }
    throw InputError("溝形鋼 " + size_label("溝形鋼", std::vector<double>{H, B, tw, tf}) +
                     " の断面性能がありません");
}

std::string box_kind(const std::string& steel) {
    // Matches by prefix, so "BCR295" gives "BCR". Other grades give an empty string, and box_props
    // then needs a match in find_box_kind to round the corners.
    for (const char* k : {"STKR", "BCR", "BCP"})
        if (steel.rfind(k, 0) == 0) return k;
    return "";
}

SectionProps box_props(double H, double B, double t, const std::string& kind) {
    SectionProps p;
    p.kind = "BOX";
    p.H = H;
    p.B = B;
    p.t = t;
    p.box_kind = kind;
    const double Hi = H - 2 * t, Bi = B - 2 * t;
    if (const BoxKind* bk = find_box_kind(kind)) {
        const double r = bk->kr * t;
        // At 2r equal to the smaller side the corner arcs would meet and leave no flat wall.
        if (2 * r >= std::min(H, B))
            throw InputError("角形鋼管の寸法を確認してください（角部の半径が大きすぎます）");
        p.r = r;
        // The constants reduce to 2, so this is A = 2t(H + B − kA·t) in mm2.
        p.A = 0.157 * t * (H + B - bk->kA * t) / 7.85 * 100;
        p.Ix = rounded_tube_I(H, B, t, r);
        p.Iy = rounded_tube_I(B, H, t, r);
    } else {
        // An unknown kind is calculated with sharp corners, and clearing the name makes to_json
        // write null.
        p.box_kind.clear();
        p.r = 0;
        p.A = H * B - Hi * Bi;
        p.Ix = (B * H * H * H - Bi * Hi * Hi * Hi) / 12;
        p.Iy = (H * B * B * B - Hi * Bi * Bi * Bi) / 12;
    }
    finish_moduli(p);
    p.Aw = 2 * Hi * t;
    return p;
}

SectionProps pipe_props(double D, double t) {
    SectionProps p;
    p.kind = "PIPE";
    p.H = D;
    p.B = D;
    p.t = t;
    const double Di = D - 2 * t;
    p.A = PI / 4 * (D * D - Di * Di);
    p.Ix = p.Iy = PI / 64 * (std::pow(D, 4) - std::pow(Di, 4));
    finish_moduli(p);
    // In a thin round tube the peak shear stress is twice the mean, hence half the area.
    p.Aw = p.A / 2;
    return p;
}

SectionProps plate_props(double H, double t) {
    SectionProps p;
    p.kind = "PLATE";
    p.H = H;
    p.B = t;
    p.t = t;
    p.A = H * t;
    p.Ix = t * H * H * H / 12;
    p.Iy = H * t * t * t / 12;
    // The correction factor reaches zero near t = 1.59H, so H = 100 with t = 160 is refused below.
    p.J = H * t * t * t / 3 * (1 - 0.63 * t / H);
    // A plate much thicker than deep leaves the approximate torsion constant at or below zero,
    // and the lateral-buckling moment would become meaningless.
    if (!(p.J > 0)) throw InputError(MSG_CHECK);
    p.Iw = H * H * H * t * t * t / 144;
    finish_moduli(p);
    p.Aw = p.A / 1.5;
    return p;
}

SectionProps section_props(const std::string& family, const ojson& dims, const std::string& steel) {
    const Family* fam = find_family(family);
    if (!fam) throw InputError("断面の種類を確認してください");
    // Dimensions that must be present: four for H and channel, three for box, two for plate and
    // pipe. A missing or unreadable one throws.
    const size_t used = (fam->kind == Kind::H || fam->kind == Kind::CH) ? 4 : fam->kind == Kind::BOX ? 3 : 2;
    std::vector<double> d;
    for (size_t i = 0; i < used; ++i) {
        std::optional<double> v;
        if (dims.is_array() && i < dims.size()) v = dim_number(dims[i]);
        if (!v) throw InputError(MSG_ENTER);
        d.push_back(*v);
    }
    SectionProps p;
    switch (fam->kind) {
    case Kind::H: {
        // The fillet radius is the optional fifth value; when it is absent or unreadable the
        // section is calculated without fillets.
        double r = 0;
        if (dims.size() > 4)
            if (auto v = dim_number(dims[4])) r = *v;
        const double H = d[0], B = d[1], tw = d[2], tf = d[3];
        if (H <= 0 || B <= 0 || tw <= 0 || tf <= 0 || H <= 2 * tf) throw InputError(MSG_CHECK);
        p = h_props(H, B, tw, tf, r);
        break;
    }
    case Kind::CH: p = channel_props(d[0], d[1], d[2], d[3]); break;
    case Kind::BOX:
        if (d[0] <= 0 || d[1] <= 0 || d[2] <= 0 || 2 * d[2] >= std::min(d[0], d[1]))
            throw InputError(MSG_CHECK);
        p = box_props(d[0], d[1], d[2], box_kind(steel));
        break;
    case Kind::PLATE:
        if (d[0] <= 0 || d[1] <= 0) throw InputError(MSG_CHECK);
        p = plate_props(d[0], d[1]);
        break;
    case Kind::PIPE:
        if (d[0] <= 0 || d[1] <= 0 || 2 * d[1] >= d[0]) throw InputError(MSG_CHECK);
        p = pipe_props(d[0], d[1]);
        break;
    }
    p.label = size_label(family, dims);
    // The area in mm2 becomes m2 before the unit weight applies: 10,000 mm2 at 77.0 kN/m3 is 0.77
    // kN/m.
    p.w = p.A * 1e-6 * GAMMA_STEEL;
    p.has_label = true;
    return p;
}

SectionProps section_props(const std::string& family, const std::vector<double>& dims, const std::string& steel) {
    // Converting to JSON sends plain numbers through the same validation and labelling as user
    // input.
    ojson a = ojson::array();
    for (double v : dims) a.push_back(v);
    return section_props(family, a, steel);
}

const std::vector<SectionProps>& catalogue_props(const std::string& family) {
    // Built on the first call and kept for the life of the program, so returned references stay
    // valid. Table numbers must stay within 0 to 3 to fit the array, and a row that fails
    // validation makes the call throw.
    static const std::array<std::vector<SectionProps>, 4> cache = [] {
        std::array<std::vector<SectionProps>, 4> c;
        for (const auto& f : FAMILIES) {
            if (f.table < 0) continue;
            for (const auto& row : table_rows(f.name)) c[f.table].push_back(section_props(f.name, row));
        }
        return c;
    }();
    // Unknown families and those without a table share this empty list, so callers can loop over
    // the result without a test.
    static const std::vector<SectionProps> none;
    const Family* f = find_family(family);
    if (!f || f->table < 0) return none;
    return cache[f->table];
}

std::optional<size_t> catalogue_index(const std::string& family, const std::string& label) {
    // The label must equal the text from size_label exactly; the first match wins, and the index
    // follows the order of the table rows.
    const auto& rows = catalogue_props(family);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].label == label) return i;
    return std::nullopt;
}

}  // namespace torvi::sbeam
