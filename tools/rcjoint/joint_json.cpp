// The result records under their field names, for the test calculator and the views.
#include "tools/rcjoint/joint_calc.h"

namespace torvi::rcjoint {

namespace {

// An empty value is written as null, so the key stays in the record and a reader can tell "no
// value" from a calculated zero.
ojson num(const opt& v) { return v ? ojson(*v) : ojson(nullptr); }
ojson flag_of(const std::optional<bool>& v) { return v ? ojson(*v) : ojson(nullptr); }
// The letter is wrapped in a one-character string because the JSON library stores a bare char as
// its integer code: 'X' would come out as 88.
ojson side(char s) { return std::string(1, s); }

}  // namespace

// The braces give an object only because each inner list is a pair that starts with a text. A list
// without a text key in front would turn the whole record into an array.
ojson to_json(const BarGroup& g) {
    return ojson{{"n", g.n},   {"n1", g.n1}, {"n2", g.n2}, {"n3", g.n3}, {"dia", g.dia}, {"grade", g.grade},
                 {"a", g.a},   {"dt1", g.dt1}, {"p", g.p}, {"dt", g.dt}, {"d", g.d},     {"at", g.at},
                 {"sy", g.sy}, {"T", g.T}};
}

ojson to_json(const BeamEnd& b) {
    ojson j = ojson::object();
    j["Db"] = b.Db;
    j["bb"] = b.bb;
    j["span"] = b.span;
    j["name"] = b.name;
    j["L0"] = b.L0;
    j["L0_how"] = b.L0_how;
    j["face"] = b.face;
    j["b1"] = b.b1;
    j["b2"] = b.b2;
    j["top"] = to_json(b.top);
    j["bot"] = to_json(b.bot);
    j["as"] = b.as;
    j["as_how"] = b.as_how;
    j["sys"] = b.sys;
    j["Ts"] = b.Ts;
    j["ds"] = b.ds;
    // Only the two moments of the far record are written. Without a far record the key is still
    // there and holds null.
    j["far"] = b.far ? ojson{{"Myt", b.far->Myt}, {"Myb", b.far->Myb}} : ojson(nullptr);
    j["Myt0"] = b.Myt0;
    // The same six names are written twice: here from b.calc, nested under "calc", and below at
    // the top level from b.v. The nesting keeps the two sets apart; at one level the later set
    // would overwrite the earlier.
    j["calc"] = ojson{{"jt", b.calc.jt},   {"jb", b.calc.jb},   {"Myt", b.calc.Myt},
                      {"Myb", b.calc.Myb}, {"Tut", b.calc.Tut}, {"Tub", b.calc.Tub}};
    j["jt"] = b.v.jt;
    j["jb"] = b.v.jb;
    j["Myt"] = b.v.Myt;
    j["Myb"] = b.v.Myb;
    j["Tut"] = b.v.Tut;
    j["Tub"] = b.v.Tub;
    j["jt_ov"] = b.jt_ov;
    j["jb_ov"] = b.jb_ov;
    j["Myt_ov"] = b.Myt_ov;
    j["Myb_ov"] = b.Myb_ov;
    j["Tut_ov"] = b.Tut_ov;
    j["Tub_ov"] = b.Tub_ov;
    j["fac"] = b.fac;
    // Unlike "far", this key is left out when there is no value, so a reader must test for the key
    // and not for null.
    if (b.comp_of) j["comp_of"] = side(*b.comp_of);
    return j;
}

// Values passed through num or flag_of can be null, the others are always filled. A null "ok"
// means that no verdict was stored; "undecided" is a flag of its own, which the list of the report
// looks at before "ok".
ojson to_json(const ShortRec& s) {
    return ojson{{"j1", num(s.j1)},     {"j2", num(s.j2)},       {"jm", num(s.jm)},     {"xi", num(s.xi)},
                 {"MyL", num(s.MyL)},   {"MyR", num(s.MyR)},     {"SMj", s.SMj},        {"QD", num(s.QD)},
                 {"valid", s.valid},    {"QDj1", num(s.QDj1)},   {"QDj2", num(s.QDj2)}, {"QDj", num(s.QDj)},
                 {"ratio", num(s.ratio)}, {"ok", flag_of(s.ok)}, {"undecided", s.undecided}};
}

// The text in "how" decides which keys follow, so a reader has to look at it first. "qb" brings q
// and f, "far" brings mf, L, q and f, and every other text brings lb and L.
ojson to_json(const NodeDetail& n) {
    ojson j = ojson::object();
    j["how"] = n.how;
    j["mu"] = n.mu;
    if (n.how == "qb") {
        j["q"] = num(n.q);
        j["f"] = num(n.f);
    } else if (n.how == "far") {
        j["mf"] = num(n.mf);
        j["L"] = num(n.L);
        j["q"] = num(n.q);
        j["f"] = num(n.f);
    } else {
        j["lb"] = num(n.lb);
        j["L"] = num(n.L);
    }
    j["fac"] = n.fac;
    // The name is written only when there is one; no null stands in for it.
    if (n.name) j["name"] = *n.name;
    return j;
}

ojson to_json(const GuaRec& g) {
    // A missing detail becomes null, while the two comp records below are left out altogether when
    // missing. Readers of the record have to handle both forms.
    auto detail = [](const std::optional<NodeDetail>& d) { return d ? to_json(*d) : ojson(nullptr); };
    ojson j = ojson::object();
    j["mode"] = g.mode;
    j["sL"] = side(g.sL);
    j["sR"] = side(g.sR);
    j["Tu_c"] = g.Tu_c;
    j["Tu2_c"] = g.Tu2_c;
    j["Tu_how"] = g.Tu_how;
    j["Tu2_how"] = g.Tu2_how;
    j["Tu"] = g.Tu;
    j["Tu2"] = g.Tu2;
    j["Mb_c"] = g.Mb_c;
    j["Mb2_c"] = g.Mb2_c;
    j["Mb_how"] = g.Mb_how;
    j["Mb2_how"] = g.Mb2_how;
    j["Mb_d"] = detail(g.Mb_d);
    j["Mb2_d"] = detail(g.Mb2_d);
    if (g.Mb_comp) j["Mb_comp"] = to_json(*g.Mb_comp);
    if (g.Mb2_comp) j["Mb2_comp"] = to_json(*g.Mb2_comp);
    j["Mb"] = g.Mb;
    j["Mb2"] = g.Mb2;
    j["Mb_ov"] = g.Mb_ov;
    j["Mb2_ov"] = g.Mb2_ov;
    j["hc"] = g.hc;
    j["hc2"] = g.hc2;
    j["Qcu"] = g.Qcu;
    j["QDuv"] = g.QDuv;
    j["QDu"] = g.QDu;
    j["QDju"] = g.QDju;
    // Ratios and verdicts may each be empty on their own. report_list leaves its cells blank when
    // okV or okQ is null, so null must not be turned into false here.
    j["rg"] = num(g.rg);
    j["okV"] = flag_of(g.okV);
    j["rq"] = num(g.rq);
    j["okQ"] = flag_of(g.okQ);
    j["ok"] = flag_of(g.ok);
    return j;
}

ojson to_json(const HoopRec& h) {
    // pw is a plain fraction, not a percentage: report_list multiplies it by 100, so 0.0025 is
    // shown as 0.25.
    ojson j{{"n", h.n}, {"dia", h.dia}, {"s", h.s}, {"sa", h.sa}, {"pw", num(h.pw)}};
    // Each single check appears only if it was made, whereas the overall "ok" below is always
    // present and null when there is no verdict.
    if (h.ok_d) j["ok_d"] = *h.ok_d;
    if (h.ok_pw) j["ok_pw"] = *h.ok_pw;
    if (h.ok_s) j["ok_s"] = *h.ok_s;
    j["ok"] = flag_of(h.ok);
    j["undecided"] = h.undecided;
    return j;
}

ojson to_json(const DirResult& d) {
    ojson j = ojson::object();
    j["dir"] = side(d.dir);
    j["code"] = d.code;
    j["std"] = d.std_;
    j["shape"] = d.shape;
    j["Fc"] = d.Fc;
    j["D"] = d.D;
    j["B"] = d.B;
    j["hu"] = d.hu;
    j["hl"] = d.hl;
    j["light"] = d.light;
    // The sides are gathered first, so "beams" and "comps" are always objects. A side without a
    // beam has no key in them, and with no beam at all the object is empty.
    ojson beams = ojson::object(), comps = ojson::object();
    if (d.beamL) beams["L"] = to_json(*d.beamL);
    if (d.beamR) beams["R"] = to_json(*d.beamR);
    if (d.compL) comps["L"] = to_json(*d.compL);
    if (d.compR) comps["R"] = to_json(*d.compR);
    j["beams"] = std::move(beams);
    j["comps"] = std::move(comps);
    j["a_s"] = d.a_s;
    j["a_u"] = d.a_u;
    j["lim"] = d.lim;
    j["H"] = d.H;
    j["Lav"] = d.Lav;
    j["kA"] = d.kA;
    j["k"] = d.k;
    j["phi"] = d.phi;
    j["phiA"] = d.phiA;
    j["phiA_how"] = d.phiA_how;
    j["fs"] = d.fs;
    j["bb"] = d.bb;
    j["b1"] = d.b1;
    j["b2"] = d.b2;
    j["ba1"] = d.ba1;
    j["ba2"] = d.ba2;
    j["bj"] = d.bj;
    j["Dj"] = d.Dj;
    j["bau1"] = d.bau1;
    j["bau2"] = d.bau2;
    j["bju"] = d.bju;
    j["Fj"] = d.Fj;
    j["QAj"] = d.QAj;
    j["Vju"] = d.Vju;
    // The two signs of loading sit under "pos" and "neg", the same layout as "gua" below.
    j["short"] = ojson{{"pos", to_json(d.short_pos)}, {"neg", to_json(d.short_neg)}};
    j["skip_short"] = d.skip_short;
    j["mode"] = d.mode;
    j["mode_n"] = d.mode_n;
    j["sel"] = d.sel;
    j["Dbc"] = d.Dbc;
    j["gua"] = ojson{{"pos", to_json(d.gua_pos)}, {"neg", to_json(d.gua_neg)}};
    j["skip_gua"] = d.skip_gua;
    j["hoop"] = to_json(d.hoop);
    j["undecided"] = d.undecided;
    j["all_ok"] = d.all_ok;
    return j;
}

ojson to_json(const CalcResult& r) {
    ojson j = ojson::object();
    // Both directions always have their key; a direction without a result is null. This differs
    // from the beam sides in a direction, which are left out.
    j["dirs"] = ojson{{"X", r.X ? to_json(*r.X) : ojson(nullptr)}, {"Y", r.Y ? to_json(*r.Y) : ojson(nullptr)}};
    j["std"] = r.std_;
    j["skip_short"] = r.skip_short;
    j["skip_gua"] = r.skip_gua;
    j["all_ok"] = r.all_ok;
    j["sel"] = r.sel;
    return j;
}

}  // namespace torvi::rcjoint
