#include "tools/crane/crane_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include <QString>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/polyline.h"
#include "core/text.h"

namespace torvi::crane {

namespace {

using std::string;

string fx(double v, int d) { return fmt_fixed(v, d); }
string g(double v) { return fmt_g(v); }
string esc(const string& s) { return html_escape(s); }
string sp(int n) { return string(size_t(n), ' '); }

const ojson* find_key(const ojson& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A number of the case for display; missing, empty or unreadable gives `missing` (the
// calculation has already refused what it cannot read).
double num(const ojson& o, const char* key, double missing) {
    const ojson* v = find_key(o, key);
    if (!v || v->is_null()) return missing;
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_number()) {
        const double d = v->get<double>();
        return finite(d) ? d : missing;
    }
    if (v->is_string())
        if (auto d = parse_number(v->get<string>())) return *d;
    return missing;
}

bool flag(const ojson& o, const char* key, bool missing) {
    const ojson* v = find_key(o, key);
    if (!v) return missing;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get<string>().empty();
    if (v->is_null()) return false;
    return !v->empty();
}

string text(const ojson& o, const char* key) {
    const ojson* v = find_key(o, key);
    if (!v) return "";
    if (v->is_string()) return v->get<string>();
    if (v->is_null()) return "";
    return v->dump();
}

string trimmed(const string& s) { return trim_blanks(QString::fromStdString(s)).toStdString(); }

const ojson& list(const ojson& o, const char* key) {
    static const ojson empty = ojson::array();
    const ojson* v = find_key(o, key);
    return v && v->is_array() ? *v : empty;
}

bool within(double r) { return judge::ok(r); }

string opt_name(const string& o) {
    auto it = OPT_NAME.find(o);
    return it == OPT_NAME.end() ? o : it->second;
}

double defl_limit(const ojson& c) {
    const double lim = num(c, "defl_limit", 0.0);
    return lim == 0 ? 1000.0 : lim;
}

// The train step and the sections per span the calculation used.
double used_step(const ojson& c) {
    double s = num(c, "step", 0.0);
    if (s == 0) s = 0.05;
    return std::max(s, 0.005);
}
int used_ndiv(const ojson& c) {
    const double n = num(c, "ndiv", 20.0);
    return int(std::max<double>(2.0, std::trunc(n)));
}

}  // namespace

// ---- words shared with the result views -------------------------------------------------------

string ratio_str(double x) {
    if (!(x > 0) || !finite(x)) return "—";
    const double inv = 1.0 / x;
    if (!finite(inv)) return "—";
    return "1/" + fmt_fixed(round_half_even(inv), 0);
}

string judge(bool ok) { return ok ? "OK" : "NG"; }

const std::map<string, string> OPT_NAME{{"full", "全断面"}, {"flange", "フランジのみ"}};

string direction(int train) { return train == 1 ? "逆方向" : "正方向"; }

std::vector<std::pair<string, PosTag>> jump_items(const CraneResult& R, const string& axis) {
    std::vector<std::pair<string, PosTag>> out;
    for (size_t i = 0; i < R.spans.size(); ++i) {
        const SpanResult& s = R.spans[i];
        const string n = "スパン" + std::to_string(i + 1);
        if (axis == "strong") {
            out.emplace_back(n + " M+", s.Mmax_pos);
            if (s.Mmin < -0.05) out.emplace_back(n + " M−", s.Mmin_pos);
        } else {
            if (s.My_max > 0.05) out.emplace_back(n + " My+", s.My_max_pos);
            if (s.My_min < -0.05) out.emplace_back(n + " My−", s.My_min_pos);
        }
    }
    return out;
}

// ---- calculation steps ------------------------------------------------------------------------

std::vector<StepLine> process_lines(const ojson& c, const CraneResult& R, const std::optional<std::vector<size_t>>& idx) {
    std::vector<StepLine> out;
    auto add = [&](int indent, const string& t, const string& tag = "") { out.emplace_back(sp(indent) + t, tag); };

    add(0, "■ 計算条件", "h1");
    add(0, "・強軸：部材の Ix、支持条件（左端・右端）、中間支点ピン。車輪 P と固定荷重を走行させ影響線で各断面の最大・最小", "note");
    add(0, string("・弱軸：") + (R.iy_flange ? "フランジのみの Iy（tf×B の長方形）" : "部材の Iy") +
               "、すべての支点（弱軸の支点 n を含む）をピン。車輪 Pw を走行（固定荷重なし）",
        "note");
    add(0, "・断面算定：同じ走行位置の強軸 Mx・弱軸 My を組み合わせ σbx/fb ＋ σby/ft が最大となるケース（長期）", "note");
    add(0, "・荷重設定（強軸の固定荷重）：梁自重 " + fx(R.strong.w_self, 2) + " kN/m" +
               (flag(c, "self_wt", false) ? "（断面積 × 77 kN/m3）" : "（自動計算しない）") + " ＋ 固定荷重 " +
               fx(R.strong.w_fix, 2) + " kN/m ＝ " + fx(R.strong.wd, 2) + " kN/m",
        "note");
    add(0, "・走行計算の刻み " + g(used_step(c) * 1000) + " mm、検討断面の分割数 " + std::to_string(used_ndiv(c)) +
               "（1スパン当たり）",
        "note");
    string steel = text(c, "steel");
    if (steel.empty()) steel = "SS400";
    double E = num(c, "E", 0.0);
    if (E == 0) E = 205000.0;
    add(0, "・鋼材 " + steel + "、E = " + g(E) + " N/mm2、" +
               (flag(c, "ltb", true) ? "横座屈を考慮" : "横座屈を考慮しない") +
               (flag(c, "old_rule", false) ? "（旧規準）" : "") +
               (flag(c, "pw_auto", true) ? "、弱軸 Pw = P × 0.1" : "、弱軸 Pw は入力値"),
        "note");

    const double lim = defl_limit(c);
    const double Lt = R.strong.Lt;
    for (size_t i = 0; i < R.spans.size(); ++i) {
        if (idx && std::find(idx->begin(), idx->end(), i) == idx->end()) continue;
        const SpanResult& s = R.spans[i];
        const MemberProps& p = s.props;
        const Allowables& a = s.allow;
        add(0, "■ " + span_name(c, i) + "  " + s.label + "  L = " + fx(s.L, 2) + " m  弱軸の支点 n = " + std::to_string(s.n),
            "h1");
        add(0, "1) 断面性能", "h2");
        add(3, "A = " + fx(p.A / 100, 2) + " cm2   Ix = " + fx(p.Ix / 1e4, 1) + " cm4   Iy = " + fx(p.Iy / 1e4, 2) + " cm4");
        add(3, "Zx = " + fx(p.Zx / 1e3, 2) + " cm3   Zy = " + fx(p.Zy / 1e3, 2) + " cm3   ix = " + fx(p.ix / 10, 2) +
                   " cm   iy = " + fx(p.iy / 10, 2) + " cm");
        add(3, "J = " + fx(p.J / 1e4, 2) + " cm4   Iw = " + fx(p.Iw / 1e6, 1) + " cm6   if（圧縮フランジ＋ウェブ1/6）= " +
                   fx(p.i_f / 10, 2) + " cm   Af = B·tf = " + fx(p.Af / 100, 2) + " cm2");
        if (s.check("flange")) {
            const FlangeProps f = flange_props(p);
            add(3, "フランジのみ（tf × B の長方形）：Iy = tf·B³/12 = " + fx(f.Iy / 1e4, 2) + " cm4   Zy = tf·B²/6 = " +
                       fx(f.Zy / 1e3, 2) + " cm3");
        }
        add(3, "Aw = (H − 2tf)·tw = " + fx(p.Aw, 0) + " mm2");
        add(0, "2) 許容応力度（長期）  F = " + g(a.F) + " N/mm2", "h2");
        add(3, "ft = F/1.5 = " + fx(a.ft, 1) + "   fs = F/(1.5√3) = " + fx(a.fs, 1));
        const string lb_text = "lb = " + fx(a.lb * 1000, 0) + " mm" + (a.lb_in > 0 ? "" : "（未入力：弱軸の支点間 L/(n＋1)）");
        if (!a.fbinfo) {
            add(3, "fb = ft = " + fx(a.fb, 1) + "（横座屈を考慮しない）");
        } else {
            const sbeam::LtbDetail& d = *a.fbinfo;
            const string how = d.how.empty() ? "" : "（" + d.how + "）";
            if (!d.old_rule) {
                add(3, "横座屈（新規準）：" + lb_text + "、C = " + fx(d.C, 2) + how);
                add(3, "Me = C√(π⁴E²·Iy·Iw/lb⁴ ＋ π²E·Iy·G·J/lb²) = " + fx(d.Me / 1e6, 1) + " kN·m   My = F·Zx = " +
                           fx(d.My / 1e6, 1) + " kN·m");
                const double nu = 1.5 + (2.0 / 3.0) * std::pow(d.lam_b / d.elb, 2);
                add(3, "λb = √(My/Me) = " + fx(d.lam_b, 3) + "   pλb = " + g(d.plb) + "   eλb = 1/√0.6 = " + fx(d.elb, 3) +
                           "   ν = 3/2 + 2/3(λb/eλb)² = " + fx(nu, 3));
                const string formula = d.lam_b <= d.plb   ? "λb ≦ pλb：fb = F/ν"
                                       : d.lam_b <= d.elb ? "pλb < λb ≦ eλb：fb = {1 − 0.4(λb − pλb)/(eλb − pλb)}F/ν"
                                                          : "eλb < λb：fb = F/(2.17λb²)";
                add(3, formula + "（≦ ft） = " + fx(a.fb, 1));
            } else {
                add(3, "横座屈（旧規準）：" + lb_text + "、C = " + fx(d.C, 2) + how);
                add(3, "fb1 = {1 − 0.4(lb/if)²/(CΛ²)}ft = " + fx(d.fb1, 1) + "   fb2 = 89000/(lb·H/Af) = " + fx(d.fb2, 1));
                add(3, "fb = max(fb1, fb2)（≦ ft） = " + fx(a.fb, 1));
            }
        }
        add(3, "弱軸：fb = ft");
        add(0, "3) 曲げ（強軸と弱軸の組合せ）", "h2");
        add(3, "強軸 M+ = " + fx(s.Mmax, 1) + "（x = " + fx(s.Mmax_x, 2) + " m）  M− = " + fx(s.Mmin, 1) +
                   " kN·m   弱軸 My+ = " + fx(s.My_max, 1) + "  My− = " + fx(s.My_min, 1) + " kN·m");
        for (const string& o : R.opts) {
            const CheckRecord* k = s.check(o);
            if (!k) continue;
            add(3, string("[").append(opt_name(o)) + "] 最も厳しい位置 x = " + fx(k->x, 2) + " m（" + direction(k->pos.train) +
                       "、最後尾車輪の位置 " + fx(k->pos.pos - Lt, 2) + " m）");
            add(6, "Mx = " + fx(k->Mx, 1) + "  My = " + fx(k->My, 1) + " kN·m   σbx = |Mx|/Zx = " + fx(k->sx, 1) +
                       "   σby = |My|/Zy = " + fx(k->sy, 1) + "（Zy = " + fx(k->Zy / 1e3, 2) + " cm3）");
            add(6, "σbx/fb ＋ σby/ft = " + fx(k->sx / a.fb, 3) + " ＋ " + fx(k->sy / a.ft, 3) + " = " + fx(k->r, 3),
                within(k->r) ? "" : "ng");
        }
        add(0, "4) せん断", "h2");
        add(3, "強軸 Qx = " + fx(s.Qmax, 1) + " kN   τx = Qx/Aw = " + fx(s.tau_x, 1) + "   τx/fs = " + fx(s.r_tau_x, 3),
            within(s.r_tau_x) ? "" : "ng");
        for (const string& o : R.opts) {
            const CheckRecord* k = s.check(o);
            if (!k) continue;
            add(3, "弱軸 Qy = " + fx(s.Qy, 1) + " kN [" + opt_name(o) + "]  τy = 1.5Qy/(" + (o == "full" ? "2" : "1") +
                       "·B·tf) = " + fx(k->tau_y, 1) + "   τy/fs = " + fx(k->r_tau_y, 3),
                within(k->r_tau_y) ? "" : "ng");
        }
        add(0, "5) たわみ", "h2");
        add(3, "強軸 δx の最大 = " + fx(s.D, 2) + " mm（x = " + fx(s.D_x, 2) + " m）   弱軸 δy の最大 = " + fx(s.Dy, 2) +
                   " mm（x = " + fx(s.Dy_x, 2) + " m）");
        add(3, "変形角：x = " + fx(s.Dc_x, 2) + " m で δ = √(δx² ＋ δy²) = √(" + fx(s.Dc_dx, 2) + "² ＋ " + fx(s.Dc_dy, 2) +
                   "²) = " + fx(s.Dc, 2) + " mm");
        add(3, "δ/L = " + fx(s.Dc, 2) + "/" + fx(s.L * 1000, 0) + " = " + ratio_str(s.dLc) + "   制限 1/" + g(lim),
            s.d_ok ? "" : "ng");
        if (s.ok)
            add(0, "判定：OK", "h2");
        else
            add(0, "判定：NG", "ng");
    }
    return out;
}

// ---- figures ------------------------------------------------------------------------------------

namespace {

struct Svg {
    double W, total;
    string body;
    double X(double x) const { return 30 + (W - 60) * x / (total > 0 ? total : 1); }
    void add(const string& s) { body += s; body += '\n'; }
    // An element whose points are a drawn curve, written straight into the body.
    void add_curve(const char* open, const std::vector<std::pair<double, double>>& pts, const string& close);
    string done(double H) const {
        // Heights are whole numbers already; the fixed form needs no cast that a NaN would break.
        const string h = fx(H, 0);
        const string w = fx(W, 0);
        const string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                            "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"serif\" font-size=\"11\">\n";
        string out;
        out.reserve(head.size() + body.size() + 6);
        out += head;
        out += body;
        out += "</svg>";
        return out;
    }
};

string c1(double v) { return fx(v, 1); }

string line(double x1, double y1, double x2, double y2, const string& attrs) {
    return "<line x1=\"" + c1(x1) + "\" y1=\"" + c1(y1) + "\" x2=\"" + c1(x2) + "\" y2=\"" + c1(y2) + "\" " + attrs + "/>";
}

// Coordinate pairs with one decimal, appended straight to one text: the figures hold thousands of
// them.
void append_points(string& s, const std::vector<std::pair<double, double>>& pts) { append_plot_points(s, pts); }

string points(const std::vector<std::pair<double, double>>& pts) {
    string s;
    append_points(s, pts);
    return s;
}

// A drawn curve: the points that show on the printed page (visible_points).
void Svg::add_curve(const char* open, const std::vector<std::pair<double, double>>& pts, const string& close) {
    body += open;
    append_points(body, visible_points(pts));
    body += close;
    body += '\n';
}

// A text; anchor "start", "middle" or "end"; the content is escaped here.
string txt(double x, double y, const string& content, const string& anchor = "start", const string& extra = "") {
    return "<text x=\"" + c1(x) + "\" y=\"" + c1(y) + "\" text-anchor=\"" + anchor + "\"" +
           (extra.empty() ? "" : " " + extra) + ">" + esc(content) + "</text>";
}

// A value label with a white halo: the stroked copy first, the text over it.
string halo(double x, double y, const string& content, const string& anchor = "middle") {
    return txt(x, y, content, anchor, "fill=\"#fff\" stroke=\"#fff\" stroke-width=\"3\"") + "\n" + txt(x, y, content, anchor);
}

string triangle(double x, double y) {
    return "<polygon points=\"" + points({{x, y}, {x - 4, y + 7}, {x + 4, y + 7}}) + "\" fill=\"none\" stroke=\"#000\"/>";
}

// The girder support whose coordinate lies within 1e-6 of X, if any.
std::optional<size_t> girder_support(const std::vector<double>& x0s, double X) {
    for (size_t j = 0; j < x0s.size(); ++j)
        if (std::fabs(x0s[j] - X) <= 1e-6) return j;
    return std::nullopt;
}

string support_name(const ojson& c, const std::vector<double>& x0s, double X) {
    const auto j = girder_support(x0s, X);
    return j ? axis_name(c, *j) : string();
}

// The red check mark: dashed line from y_top to y_bottom, the triangle over y_top from y_tri,
// and the text at y_top, right of the line or left of it near the right edge.
void mark(Svg& s, double x, double y_tri, double y_top, double y_bottom, const string& label) {
    s.add(line(x, y_top, x, y_bottom, "stroke=\"#c00\" stroke-dasharray=\"3,2\""));
    s.add("<polygon points=\"" + points({{x - 4, y_tri}, {x + 4, y_tri}, {x, y_top}}) + "\" fill=\"#c00\"/>");
    const bool left = x > 0.8 * s.W;
    s.add(txt(left ? x - 6 : x + 6, y_top, label, left ? "end" : "start", "fill=\"#c00\" font-size=\"10\""));
}

}  // namespace

std::vector<std::vector<const SectionResult*>> sections_by_span(const AxisRecord& ax) {
    std::vector<std::vector<const SectionResult*>> out(ax.beam ? ax.beam->n : 0);
    for (const SectionResult& q : ax.sections)
        if (q.span < out.size()) out[q.span].push_back(&q);
    return out;
}

string env_svg(const ojson& c, const AxisRecord& ax, const string& title, const std::vector<double>& x0s,
               std::optional<double> mark_X, std::optional<double> mark_M, double W) {
    Svg s{W, ax.beam->total, {}};
    s.add(txt(4, 12, title + " 曲げモーメント包絡線（kN·m）"));
    s.add(txt(4, 170, title + " せん断力包絡線（kN）"));
    double mm = 0, qm = 0;
    for (const SectionResult& q : ax.sections) {
        mm = std::max({mm, std::fabs(q.Mmax), std::fabs(q.Mmin)});
        qm = std::max({qm, std::fabs(q.Qmax), std::fabs(q.Qmin)});
    }
    if (mm == 0) mm = 1;
    if (qm == 0) qm = 1;
    const double ms = 52 / mm, qs = -46 / qm;
    auto yM = [&](double M) { return 92 + M * ms; };
    auto yQ = [&](double Q) { return 236 + Q * qs; };
    const auto spans = sections_by_span(ax);
    for (int plot = 0; plot < 2; ++plot) {
        const double base = plot == 0 ? 92 : 236;
        s.add(line(s.X(0), base, s.X(ax.beam->total), base, "stroke=\"#000\" stroke-width=\"1.5\""));
        for (int key = 0; key < 2; ++key)
            for (const auto& secs : spans) {
                if (secs.size() < 2) continue;
                std::vector<std::pair<double, double>> pts;
                for (const SectionResult* q : secs) {
                    const double v = plot == 0 ? (key == 0 ? q->Mmax : q->Mmin) : (key == 0 ? q->Qmax : q->Qmin);
                    pts.emplace_back(s.X(q->X), plot == 0 ? yM(v) : yQ(v));
                }
                s.add_curve("<polyline points=\"", pts, "\" fill=\"none\" stroke=\"#000\"/>");
            }
        for (double X : ax.beam->x0) s.add(triangle(s.X(X), base));
    }
    std::vector<std::pair<double, double>> labels;
    for (const auto& secs : spans) {
        if (secs.empty()) continue;
        const SectionResult* best = secs.front();
        for (const SectionResult* q : secs)
            if (q->Mmax > best->Mmax) best = q;
        if (best->Mmax > 0.05) {
            s.add(halo(s.X(best->X), yM(best->Mmax) + 13, fx(best->Mmax, 1)));
            labels.emplace_back(best->X, round_half_even(best->Mmax, 1));
        }
    }
    for (double X : ax.beam->x0) {
        std::optional<double> lo;
        for (const SectionResult& q : ax.sections)
            if (std::fabs(q.X - X) <= 1e-9 && (!lo || q.Mmin < *lo)) lo = q.Mmin;
        if (lo && *lo < -0.05) {
            s.add(halo(s.X(X), yM(*lo) - 4, fx(*lo, 1)));
            labels.emplace_back(X, round_half_even(*lo, 1));
        }
    }
    for (const auto& secs : spans) {
        if (secs.empty()) continue;
        const SectionResult* f = secs.front();
        const SectionResult* l = secs.back();
        if (std::fabs(f->Qmax) > 0.05) s.add(halo(s.X(f->X) + 4, yQ(f->Qmax) - 4, fx(f->Qmax, 1), "start"));
        if (std::fabs(l->Qmin) > 0.05) s.add(halo(s.X(l->X) - 4, yQ(l->Qmin) + 13, fx(l->Qmin, 1), "end"));
    }
    for (double X : ax.beam->x0) s.add(txt(s.X(X), 306, support_name(c, x0s, X), "middle"));
    if (mark_X) {
        string label = "検定位置";
        if (mark_M && std::fabs(*mark_M) > 0.05) {
            const double mr = round_half_even(*mark_M, 1);
            const bool shown = std::any_of(labels.begin(), labels.end(), [&](const auto& l) {
                return std::fabs(l.first - *mark_X) <= 0.3 && std::fabs(l.second - mr) <= 0.05;
            });
            if (!shown) label += "（M＝" + fx(*mark_M, 1) + "）";
        }
        mark(s, s.X(*mark_X), 18, 26, 286, label);
    }
    return s.done(316);
}

string bmd_svg(const ojson& c, const AxisRecord& ax, int t, double pos, double W, const std::vector<double>& x0s,
               std::optional<double> mark_X) {
    Svg s{W, ax.beam->total, {}};
    const auto diagram = moment_diagram(ax, t, pos);
    double hi = 0, lo = 0;
    for (const auto& [span, pts] : diagram)
        for (const auto& pt : pts) hi = std::max(hi, pt.second), lo = std::min(lo, pt.second);
    for (const SectionResult& q : ax.sections) hi = std::max({hi, q.Mmax, q.Mmin}), lo = std::min({lo, q.Mmax, q.Mmin});
    const double pmax = std::max(hi, 0.0), nmax = std::max(-lo, 0.0);
    std::optional<double> scale;
    if (pmax > 1e-9) scale = 60 / pmax;
    if (nmax > 1e-9) scale = scale ? std::min(*scale, 45 / nmax) : 45 / nmax;
    const double k = scale.value_or(1.0);
    const double top = mark_X ? 14 : 0;
    const double y0 = top + 40 + nmax * k;
    const double yb = y0 + pmax * k;
    auto y = [&](double M) { return y0 + M * k; };

    for (const auto& [span, pts] : diagram) {
        if (pts.empty()) continue;
        std::vector<std::pair<double, double>> poly{{s.X(pts.front().first), y0}};
        for (const auto& [X, M] : pts) poly.emplace_back(s.X(X), y(M));
        poly.emplace_back(s.X(pts.back().first), y0);
        s.add_curve("<polygon points=\"", poly, "\" fill=\"#eee\" stroke=\"none\"/>");
    }
    for (const auto& secs : sections_by_span(ax)) {
        if (secs.size() < 2) continue;
        for (int key = 0; key < 2; ++key) {
            std::vector<std::pair<double, double>> pts;
            for (const SectionResult* q : secs) pts.emplace_back(s.X(q->X), y(key == 0 ? q->Mmax : q->Mmin));
            s.add_curve("<polyline points=\"", pts, string("\" fill=\"none\" stroke=\"") + (key == 0 ? "#d04040" : "#4060c0") +
                  "\" stroke-width=\"0.8\" stroke-dasharray=\"3,2\"/>");
        }
    }
    for (const auto& [span, pts] : diagram) {
        std::vector<std::pair<double, double>> pl;
        for (const auto& [X, M] : pts) pl.emplace_back(s.X(X), y(M));
        s.add_curve("<polyline points=\"", pl, "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>");
    }
    s.add(line(s.X(0), y0, s.X(ax.beam->total), y0, "stroke=\"#000\" stroke-width=\"1.5\""));

    const bool strong = ax.axis == "強軸";
    const std::vector<double> reac = reactions_at(ax, t, pos);
    const auto& sup = ax.beam->x0;
    for (size_t j = 0; j < sup.size(); ++j) {
        const double x = s.X(sup[j]);
        const bool fixed = strong && ((j == 0 && flag(c, "fix_L", false)) || (j + 1 == sup.size() && flag(c, "fix_R", false)));
        if (fixed)
            s.add(line(x, y0 - 9, x, y0 + 9, "stroke=\"#000\" stroke-width=\"3\""));
        else
            s.add(triangle(x, y0));
        if (girder_support(x0s, sup[j])) s.add(txt(x, yb + 28, support_name(c, x0s, sup[j]), "middle"));
        s.add(txt(x, yb + 40, "R=" + fx(j < reac.size() ? reac[j] : 0.0, 1), "middle", "font-size=\"10\""));
    }

    std::vector<std::pair<double, double>> wheels;  // (coordinate, load)
    if (t >= 0 && size_t(t) < ax.trains.size())
        for (const WheelAt& w : ax.trains[size_t(t)]) {
            const double X = pos - w.d_m;
            if (w.load_kN != 0 && X >= -1e-9 && X <= ax.beam->total + 1e-9) wheels.emplace_back(X, w.load_kN);
        }
    std::stable_sort(wheels.begin(), wheels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::optional<double> last[2];
    for (const auto& [X, P] : wheels) {
        const double x = s.X(X);
        int row = 0;
        if (!last[0] || x > *last[0] + 40)
            row = 0;
        else if (!last[1] || x > *last[1] + 40)
            row = 1;
        last[row] = x;
        const double ly = top + 10 + 11 * row;
        s.add(line(x, ly, x, y0 - 2, "stroke=\"#000\""));
        s.add("<polygon points=\"" + points({{x - 3, y0 - 8}, {x + 3, y0 - 8}, {x, y0 - 2}}) + "\" fill=\"#000\"/>");
        s.add(txt(x + 3, ly, g(P) + "kN", "start", "font-size=\"10\""));
    }

    std::optional<std::pair<double, double>> dmax, dmin;
    for (const auto& [span, pts] : diagram)
        for (const auto& pt : pts) {
            if (!dmax || pt.second > dmax->second) dmax = pt;
            if (!dmin || pt.second < dmin->second) dmin = pt;
        }
    if (dmax && dmax->second > 0.05) s.add(halo(s.X(dmax->first), y(dmax->second) + 13, fx(dmax->second, 1)));
    if (dmin && dmin->second < -0.05)
        s.add(halo(s.X(dmin->first), std::max(y(dmin->second) - 4, top + 34), fx(dmin->second, 1)));
    if (mark_X) mark(s, s.X(*mark_X), 3, 11, y0, "検定位置");
    return s.done(std::floor(yb + 46));
}

string defl_svg(const ojson& c, const AxisRecord& ax, const string& title, std::optional<double> mark_X,
                const std::vector<double>& x0s, double W) {
    Svg s{W, ax.beam->total, {}};
    const double top = mark_X ? 18 : 4;
    const double y0 = top + 16;
    double dmax = 1e-6;
    for (const SectionResult& q : ax.sections) dmax = std::max(dmax, q.D);
    const double k = 70 / dmax;
    s.add(txt(4, top + 8, title + "（mm）"));
    for (const auto& secs : sections_by_span(ax)) {
        if (secs.size() < 2) continue;
        std::vector<std::pair<double, double>> pl;
        for (const SectionResult* q : secs) pl.emplace_back(s.X(q->X), y0 + q->D * k);
        std::vector<std::pair<double, double>> poly{{s.X(secs.front()->X), y0}};
        poly.insert(poly.end(), pl.begin(), pl.end());
        poly.emplace_back(s.X(secs.back()->X), y0);
        s.add_curve("<polygon points=\"", poly, "\" fill=\"#eee\" stroke=\"none\"/>");
        s.add_curve("<polyline points=\"", pl, "\" fill=\"none\" stroke=\"#000\"/>");
    }
    s.add(line(s.X(0), y0, s.X(ax.beam->total), y0, "stroke=\"#000\" stroke-width=\"1.5\""));
    for (double X : ax.beam->x0) {
        s.add(triangle(s.X(X), y0));
        if (girder_support(x0s, X)) s.add(txt(s.X(X), y0 + 106, support_name(c, x0s, X), "middle"));
    }
    for (size_t j = 0; j + 1 < x0s.size(); ++j) {
        const SectionResult* best = nullptr;
        for (const SectionResult& q : ax.sections)
            if (q.X >= x0s[j] - 1e-9 && q.X <= x0s[j + 1] + 1e-9 && (!best || q.D > best->D)) best = &q;
        if (best && best->D > 0.005) s.add(halo(s.X(best->X), y0 + best->D * k + 13, fx(best->D, 2)));
    }
    if (mark_X) mark(s, s.X(*mark_X), 3, 11, y0 + 70, "検定位置（δ/L 最大）");
    return s.done(std::floor(y0 + 114));
}

// ---- the document -------------------------------------------------------------------------------

const string REPORT_HTML =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n"
    "<title>クレーン走行荷重の応力計算 計算書</title>\n<style>\n"
    "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:10pt;margin:15mm;}\n"
    ".case{page-break-after:always;}\n"
    "h2{font-size:11pt;font-weight:normal;margin:0 0 6px;}\n"
    "h3{font-size:10pt;font-weight:normal;margin:12px 0 4px;}\n"
    "h4{font-size:10pt;font-weight:normal;margin:8px 0 2px;}\n"
    "table{border-collapse:collapse;margin-bottom:6px;}\n"
    "td,th{border:1px solid #000;padding:1px 6px;font-weight:normal;}\n"
    "td{text-align:right;}\ntd.l{text-align:left;}\ntd.c{text-align:center;}\ntd.n{text-align:right;}\n"
    ".ng{color:#c00;font-weight:bold;}\n"
    ".fig{page-break-inside:avoid;margin-bottom:4px;}\n"
    ".note{font-size:9pt;}\n"
    "table.k td,table.k th{padding:1px 4px;font-size:9pt;}\n"
    ".nw{white-space:nowrap;}\n"
    "table.w{table-layout:fixed;}\ntable.w th{font-size:9pt;line-height:1.15;}\n"
    "caption{text-align:left;font-size:9pt;padding:0 0 1px;white-space:nowrap;}\n"
    ".row{display:flex;flex-direction:row;gap:8mm;align-items:flex-start;}\n"
    ".pg{page-break-before:always;}\n"
    "</style>\n</head>\n<body>\n{{BODY}}\n</body>\n</html>\n";

string _tbl(const std::vector<double>& widths, const std::vector<string>& heads, const std::vector<std::vector<Cell>>& rows,
            const string& cap) {
    double total = 0;
    for (double w : widths) total += w;
    string h = "<table class=\"w\" style=\"width:" + g(total) + "mm\">";
    if (!cap.empty()) h += "<caption>" + cap + "</caption>";
    h += "<colgroup>";
    for (double w : widths) h += "<col style=\"width:" + g(w) + "mm\">";
    h += "</colgroup>\n<tr>";
    for (const string& hd : heads) h += "<th>" + hd + "</th>";
    h += "</tr>\n";
    for (const auto& row : rows) {
        h += "<tr>";
        for (const Cell& cell : row) h += (cell.cls.empty() ? string("<td>") : "<td class=\"" + cell.cls + "\">") + cell.html + "</td>";
        h += "</tr>\n";
    }
    return h + "</table>";
}

namespace {

string nw(const string& s) { return "<span class=\"nw\">" + s + "</span>"; }
Cell verdict(bool ok) { return {"c", string("<span class=\"") + (ok ? "" : "ng") + "\">" + judge(ok) + "</span>"}; }
Cell n(const string& s) { return {"n", s}; }
string point(const ojson& c, size_t i, double x) { return nw(esc(span_name(c, i))) + "<br>" + nw("（x＝" + fx(x, 2) + "m）"); }

}  // namespace

string report_case(const ojson& c, const CraneResult& R) {
    const Governing gv = governing(R);
    const size_t i0 = gv.main.span;
    const CheckRecord& ck0 = gv.main.chk;
    const std::vector<double>& x0s = R.strong.beam->x0;
    const double gX = x0s[i0] + ck0.x;
    const MemberProps& p = R.spans.at(0).props;
    const double lim = defl_limit(c);
    const bool two = R.opts.size() > 1;
    const double Lt = R.strong.Lt;
    string h;
    auto add = [&](const string& s) { h += s; h += '\n'; };

    string head = "<h2>" + esc(heading_title(text(c, "title")));
    if (const string m = trimmed(text(c, "mark")); !m.empty()) head += "　【符号：" + esc(m) + "】";
    add("<div class=\"case\">\n" + head + "</h2>");

    add("<h3>1. 基本条件</h3>");
    const FlangeProps fl = flange_props(p);
    add(_tbl({54, 16, 16, 16, 16, 16, 20, 16},
             {"部材", "A<br>(cm2)", "Ix<br>(cm4)", "Iy<br>(cm4)", "Zx<br>(cm3)", "Zy<br>(cm3)", "Zy<br>(cm3)", "Aw<br>(cm2)"},
             {{{"c", nw(esc(R.spans[0].label))}, n(fx(p.A / 100, 2)), n(fx(p.Ix / 1e4, 0)), n(fx(p.Iy / 1e4, 1)),
               n(fx(p.Zx / 1e3, 1)), n(fx(p.Zy / 1e3, 2)), n(nw(fx(fl.Zy / 1e3, 2) + "＊")), n(fx(p.Aw / 100, 2))}},
             "梁情報（＊はフランジのみの性能値を示す）"));
    std::vector<std::vector<Cell>> srows;
    for (size_t i = 0; i < R.spans.size(); ++i)
        srows.push_back({{"c", esc(span_name(c, i))}, n(fx(R.spans[i].L, 2)), n(fx(R.spans[i].allow.lb, 2)),
                         n(std::to_string(R.spans[i].n))});
    std::vector<std::vector<Cell>> wrows;
    const ojson& wheels = list(c, "wheels");
    for (size_t k = 0; k < wheels.size(); ++k)
        wrows.push_back({{"c", std::to_string(k + 1)}, n(g(num(wheels[k], "P", 0.0))), n(g(pw_value(c, wheels[k]))),
                         n(k == 0 ? string("—") : g(num(wheels[k], "a", 0.0)))});
    add("<div class=\"row\"><div>" +
        _tbl({22, 16, 16, 12}, {"スパン", "L<br>(m)", "lb<br>(m)", "n"}, srows, "支持条件（nは弱軸中間支点を示す）") +
        "</div><div>" +
        _tbl({10, 18, 18, 18}, {"No", "P 強軸<br>(kN)", "Pw 弱軸<br>(kN)", "間隔 a<br>(m)"}, wrows,
             "荷重設定（梁自重：" + fx(R.strong.w_self, 2) + "kN/m＋固定荷重" + fx(R.strong.w_fix, 2) + "kN/m）") +
        "</div></div>");

    add("<div class=\"fig\"><h3>2. 計算結果</h3><p class=\"note\">▼：検定位置</p>");
    add(env_svg(c, R.strong, "強軸", x0s, gX, ck0.Mx));
    add(env_svg(c, R.weak, "弱軸", x0s, gX, ck0.My));
    add("</div>");

    for (int k = 0; k < 2; ++k) {
        const AxisRecord& ax = k == 0 ? R.strong : R.weak;
        const string name = k == 0 ? "強軸" : "弱軸";
        add("<div class=\"pg\"><h3>" + std::to_string(3 + k) + ". 最大となる位置の曲げモーメント図（" + name + "）</h3>");
        add("<p class=\"note\">▼：検定位置，実線：その位置の曲げモーメント図，点線：包絡線（赤＝最大，青＝最小），R：その位置の支点反力 kN</p>");
        for (const auto& [label, tag] : jump_items(R, k == 0 ? "strong" : "weak")) {
            add("<div class=\"fig\"><h4>■ " + label + "　（" + direction(tag.train) + "，最後尾車輪の位置 " +
                fx(tag.pos - ax.Lt, 2) + " m）</h4>");
            add(bmd_svg(c, ax, tag.train, tag.pos, 640, x0s, gX));
            add("</div>");
        }
        add("</div>");
    }

    string opts;
    for (const string& o : R.opts) opts += (opts.empty() ? "" : "・") + string(o == "flange" ? "フランジ処理" : "全断面");
    add("<div class=\"pg\"><h3>5. 断面算定（弱軸は" + opts + "）</h3>");
    add("<h4>■ 曲げ　σbx/fb ＋ σby/ft ≦ 1.0（弱軸は fb＝ft）</h4>");
    std::vector<std::vector<Cell>> brows;
    for (const auto& [o, e] : gv.bend) {
        const auto& [i, k] = e;
        const Allowables& a = R.spans[i].allow;
        brows.push_back({{"c", (two ? "[" + opt_name(o) + "]<br>" : string()) + point(c, i, k.x)}, n(fx(k.Mx, 1)), n(fx(k.My, 1)),
                         n(fx(k.sx, 1)), n(fx(k.sy, 1)), n(fx(a.fb, 1)), n(fx(a.ft, 1)), n(fx(k.sx / a.fb, 3)),
                         n(fx(k.sy / a.ft, 3)), n(fx(k.r, 2)), verdict(within(k.r))});
    }
    add(_tbl({26, 15, 15, 15, 15, 15, 15, 14, 14, 13, 11},
             {"検定位置", "Mx<br>(kN·m)", "My<br>(kN·m)", "σbx<br>(N/mm2)", "σby<br>(N/mm2)", "fb<br>(N/mm2)", "ft<br>(N/mm2)",
              "σbx/fb", "σby/ft", "検定比", "判定"},
             brows));
    add("<h4>■ せん断　τ/fs ≦ 1.0</h4>");
    std::vector<std::vector<Cell>> trows;
    {
        const SpanResult& s = R.spans[gv.tau_x];
        trows.push_back({{"c", "強軸"}, {"c", nw(esc(span_name(c, gv.tau_x)))}, n(fx(s.Qmax, 1)),
                         n(fx(p.Aw / 100, 1) + "<br>" + nw("（ウェブ）")), n(fx(s.tau_x, 1)), n(fx(s.allow.fs, 1)),
                         n(fx(s.r_tau_x, 2)), verdict(within(s.r_tau_x))});
    }
    for (const auto& [o, e] : gv.tau_y) {
        const auto& [i, k] = e;
        const SpanResult& s = R.spans[i];
        trows.push_back({{"c", two ? "弱軸（" + opt_name(o) + "）" : string("弱軸")}, {"c", nw(esc(span_name(c, i)))},
                         n(fx(s.Qy, 1)), n(fx(k.Afl / 100, 1) + "<br>" + nw("（フランジ）")), n(fx(k.tau_y, 1)),
                         n(fx(s.allow.fs, 1)), n(fx(k.r_tau_y, 2)), verdict(within(k.r_tau_y))});
    }
    add(_tbl({two ? 26.0 : 18.0, 20, 15, 24, 15, 15, 13, 11},
             {"検討", "スパン", "Q<br>(kN)", "各断面積<br>(cm2)", "τ<br>(N/mm2)", "fs<br>(N/mm2)", "τ/fs", "判定"}, trows));
    add("<p class=\"note\">強軸 τ＝Qx/Aw，弱軸 τ＝1.5Qy/Af（Af：フランジの断面積）</p>");
    add("<h4>■ 最大検定位置の曲げモーメント図（" + esc(span_name(c, i0)) + "  x＝" + fx(ck0.x, 2) + " m，" +
        direction(ck0.pos.train) + "，最後尾車輪の位置 " + fx(ck0.pos.pos - Lt, 2) + " m）</h4>");
    add("<div class=\"fig\"><p class=\"note\">強軸 Mx</p>" + bmd_svg(c, R.strong, ck0.pos.train, ck0.pos.pos, 640, x0s, gX) +
        "</div>");
    add("<div class=\"fig\"><p class=\"note\">弱軸 My</p>" + bmd_svg(c, R.weak, ck0.pos.train, ck0.pos.pos, 640, x0s, gX) +
        "</div>");
    add("</div>");

    add("<div class=\"pg\"><h3>6. 変位確認　δ/L ≦ 1/" + g(lim) + "（δ＝√(δx²＋δy²)）</h3>");
    const SpanResult& sc = R.spans[gv.dc];
    const SpanResult& sx = R.spans[gv.dx];
    const SpanResult& sy = R.spans[gv.dy];
    add(_tbl({28, 20, 15, 15, 15, 15, 16, 11}, {"検定位置", "検討", "δx<br>(mm)", "δy<br>(mm)", "δ<br>(mm)", "L<br>(mm)", "δ/L", "判定"},
             {{{"c", point(c, gv.dc, sc.Dc_x)}, {"c", "δ"}, n(fx(sc.Dc_dx, 2)), n(fx(sc.Dc_dy, 2)), n(fx(sc.Dc, 2)),
               n(fx(sc.L * 1000, 0)), n(ratio_str(sc.dLc)), verdict(sc.d_ok)},
              {{"c", point(c, gv.dx, sx.D_x)}, {"c", "最大δx<br>（参考）"}, n(fx(sx.D, 2)), n(""), n(""),
               n(fx(sx.L * 1000, 0)), n(ratio_str(sx.dL)), {"c", "—"}},
              {{"c", point(c, gv.dy, sy.Dy_x)}, {"c", "最大δy<br>（参考）"}, n(""), n(fx(sy.Dy, 2)), n(""),
               n(fx(sy.L / (sy.n + 1) * 1000, 0)), n(ratio_str(sy.dLy)), {"c", "—"}}}));
    add("<h4>■ 変位図（たわみの最大値）</h4>");
    add("<p class=\"note\">▼：検定位置（変形角 δ/L＝√(δx²＋δy²)/L が最大となる位置）</p>");
    const double dX = x0s[gv.dc] + sc.Dc_x;
    add("<div class=\"fig\">" + defl_svg(c, R.strong, "強軸 δx", dX, x0s) + "</div>");
    add("<div class=\"fig\">" + defl_svg(c, R.weak, "弱軸 δy", dX, x0s) + "</div>");
    add("</div>");

    add("<h3>7. 支点反力</h3>");
    std::vector<std::vector<Cell>> rrows;
    for (size_t j = 0; j < R.strong.supports.size(); ++j) {
        const SupportResult& r = R.strong.supports[j];
        double wmax = 0;
        for (const SupportResult& w : R.weak.supports)
            if (std::fabs(w.X - r.X) <= 1e-6) {
                wmax = w.Rmax;
                break;
            }
        rrows.push_back({{"c", esc(axis_name(c, j))}, n(fx(r.Rmax, 1)), n(fx(r.Rmin, 1)), n(fx(wmax, 1))});
    }
    add(_tbl({20, 25, 25, 25}, {"支点", "強軸 最大<br>(kN)", "強軸 最小<br>(kN)", "弱軸 最大<br>(kN)"}, rrows));
    std::vector<std::vector<Cell>> mrows;
    for (const SupportResult& w : R.weak.supports)
        if (!girder_support(x0s, w.X)) mrows.push_back({{"c", "中間"}, n(fx(w.X, 2)), n(fx(w.Rmax, 1))});
    if (!mrows.empty()) add(_tbl({20, 25, 25}, {"弱軸の<br>中間支点", "位置 x<br>(m)", "弱軸 最大<br>(kN)"}, mrows));
    add("<p class=\"note\">M・Q・反力は移動荷重（P・Pw は衝撃・横荷重を考慮した入力値）と固定荷重（強軸）の合計。</p>");
    h += "</div>";
    return h;
}

string build_report(const std::vector<ojson>& cases, const ResultFn& result) {
    string body;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ojson& c = cases[i];
        string block, message;
        bool failed = false;
        try {
            const CraneResultPtr R = result ? result(i, c) : calculate(c);
            if (!R) throw InputError("計算結果がありません");
            block = report_case(c, *R);
        } catch (const std::exception& e) {
            // An input error, a missing key or whatever else fails in one case stays in that case: the rest of the report is written.
            failed = true;
            message = e.what();
        }
        if (failed) block = "<h2>" + esc(heading_title(text(c, "title"))) + "</h2>\n<p class=\"ng\">入力エラー：" + esc(message) + "</p>";
        if (i) body += "\n";
        body += block;
    }
    string page = REPORT_HTML;
    page.replace(page.find("{{BODY}}"), 8, body);
    return page;
}

}  // namespace torvi::crane
