/*
 * Exercises the functions that build, upgrade and read a steel beam case held as ordered JSON.
 * Most tests start from new_case_multi, overwrite keys directly and then call one function.
 * upgrade_case hands back a new case, while sync_axes and fix_cantilever change the one they are
 * given. The readers (end_fix, n_sup, span_scallop, span_props) combine case-level keys with those
 * of one span, so a result can change although the span itself did not.
 */
#include "tools/sbeam/sbeam_case.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {
ojson axes_of(const ojson& c) { return c["axes"]; }
// Takes the case by value, so the caller's copy stays as it was. Only the spans are replaced: the
// axis names keep their old count until sync_axes or fix_cantilever runs.
ojson with_spans(ojson c, size_t n) {
    c["spans"] = ojson::array();
    for (size_t k = 0; k < n; ++k) c["spans"].push_back(new_span());
    return c;
}
}  // namespace

TEST(SteelCase, ConstructorsAndSample) {
    const ojson c = new_case_multi();
    EXPECT_EQ(c.begin().key(), "version");
    EXPECT_EQ(c["version"], 2);
    EXPECT_EQ(c["title"], "B1");
    EXPECT_EQ(c["beam_type"], "連続支持(片持ちを含む)");
    // One span has two axis names; n spans need n + 1.
    EXPECT_EQ(c["axes"], ojson::array({"1", "2"}));
    EXPECT_EQ(c["bolt_std"], true);
    EXPECT_EQ(c["defl_limit"], 300.0);
    EXPECT_EQ(c["weak_comb"], "全断面で検定");
    EXPECT_EQ(c.back(), 0.0);  // mapp_wR last
    const ojson s = new_span();
    EXPECT_EQ(s["L"], 3.6);
    EXPECT_EQ(s["size"], "自動設定");
    EXPECT_EQ(s["dims"], ojson::array({"", "", "", ""}));
    // Checks the stored type, because JSON equality treats 0 and 0.0 as equal and would not notice
    // a change to floating point.
    EXPECT_TRUE(s["n_sup"].is_number_integer());
    EXPECT_EQ(s["scallop_r"], 35.0);
    const ojson b = blank_case();
    EXPECT_EQ(b["title"], "");
    EXPECT_EQ(b["axes"], ojson::array({"", ""}));
    EXPECT_EQ(b["spans"][0]["L"], 0.0);
    const ojson w = sample_case_weak();
    EXPECT_EQ(w["title"], "サンプル");
    EXPECT_EQ(w["spans"][0]["size"], "H-248x124x5x8");
    EXPECT_EQ(w["spans"][0]["lb"], 3.6);
    ASSERT_EQ(w["spans"][0]["loads"].size(), 3u);
    EXPECT_EQ(w["spans"][0]["loads"][0]["desc"], "DS15-3");
    EXPECT_FALSE(w["spans"][0]["loads"][0].contains("weak"));
    EXPECT_EQ(w["spans"][0]["loads"][2]["shape"], "P1P2");
    EXPECT_EQ(w["spans"][0]["loads"][2]["prm"]["P1"], 10.0);
    EXPECT_TRUE(has_weak(w));
    EXPECT_FALSE(has_weak(new_case_multi()));
    EXPECT_EQ(span_props(w, 0).label, "H-248x124x5x8");
}

TEST(SteelCase, UpgradeOfOlderLayouts) {
    struct Case {
        const char* what;
        ojson in;
        std::function<void(const ojson&)> check;
    };
    const Case cases[] = {
        {"single span, two equal spans",
         ojson{{"title", "G1"}, {"beam_type", "二連梁"}, {"L", 4.0}, {"N_in", 30}, {"family", "H-中幅"},
               {"size", "H-294x200x8x12"}, {"lb", "2.0"}, {"bolt_mu04", true}, {"direct", true}, {"M_in", 5},
               {"chosen", "H-100x50x5x7"}, {"loads", ojson::array({ojson{{"shape", "uni"}}})}},
         [](const ojson& c) {
             EXPECT_EQ(c["title"], "G1");
             EXPECT_EQ(c["beam_type"], "連続支持(片持ちを含む)");
             ASSERT_EQ(c["spans"].size(), 2u);
             // The case-level L, N_in, size, lb and loads are copied into both spans. N_in becomes
             // N, and the text "2.0" must become a number, since JSON text does not compare equal
             // to 2.0.
             for (const auto& s : c["spans"]) {
                 EXPECT_EQ(s["L"], 4.0);
                 EXPECT_EQ(s["N"], 30.0);
                 EXPECT_EQ(s["lb"], 2.0);
                 EXPECT_EQ(s["size"], "H-294x200x8x12");
                 EXPECT_EQ(s["loads"].size(), 1u);
             }
             EXPECT_EQ(c["spans"][0]["load_mode"], "new");
             // The second span is marked as following the first, yet it still holds its own copy
             // of the load.
             EXPECT_EQ(c["spans"][1]["load_mode"], "same");
             EXPECT_EQ(c["axes"], ojson::array({"1", "2", "3"}));
             for (const char* k : {"bolt_mu04", "direct", "M_in", "chosen", "L", "N_in"}) EXPECT_FALSE(c.contains(k)) << k;
             // A case without bolt_std comes out false, although a new case starts with true. A
             // stored true is kept, as the row with version 2 and scallops expects.
             EXPECT_EQ(c["bolt_std"], false);
         }},
        {"single span cantilever",
         ojson{{"beam_type", "片持梁"}, {"L", "2.5"}, {"theta", 10.0}},
         [](const ojson& c) {
             EXPECT_EQ(c["title"], "B1");
             EXPECT_EQ(c["beam_type"], "片持ち");
             EXPECT_EQ(c["cantilever"], "右端");
             EXPECT_EQ(c["spans"].size(), 1u);
             EXPECT_EQ(c["spans"][0]["L"], 2.5);
             EXPECT_EQ(c["theta"], 10.0);
             EXPECT_EQ(c["axes"].size(), 2u);
         }},
        {"single span simple beam with case-level scallops",
         ojson{{"L", 6.0}, {"lb", ""}, {"scallop", true}, {"scallop_r", ""}, {"bolt", "高力ボルト S10T"}},
         [](const ojson& c) {
             EXPECT_EQ(c["beam_type"], "連続支持(片持ちを含む)");
             EXPECT_EQ(c["sup_L"], "ピン");
             // Empty text falls back per key: 0.0 for lb, but 35.0 for scallop_r.
             EXPECT_EQ(c["spans"][0]["lb"], 0.0);
             EXPECT_EQ(c["spans"][0]["scallop"], true);
             EXPECT_EQ(c["spans"][0]["scallop_r"], 35.0);
             EXPECT_FALSE(c.contains("scallop"));
             EXPECT_FALSE(c.contains("scallop_r"));
             EXPECT_EQ(c["bolt"], "F10T");
         }},
        {"version 2 with older values",
         ojson{{"version", 2}, {"title", "B7"}, {"m_mode", "中央部の値"}, {"fix_L", 1.0}, {"sup_L", ""},
               {"sup_R", "固定"}, {"bolt", "高力ボルト F10T"}, {"beam_type", "単純梁"}, {"extra", ojson::array({1})},
               {"z", 1}, {"axes", ojson::array({"X1"})},
               {"spans", ojson::array({ojson{{"L", 5.0}, {"mark", "b1"}}, ojson{{"L", 4.0}}})}},
         [](const ojson& c) {
             EXPECT_EQ(c["m_mode"], "最大値");
             EXPECT_EQ(c["fix_L"], 0.0);
             EXPECT_EQ(c["sup_L"], "ピン");
             EXPECT_EQ(c["sup_R"], "固定");
             EXPECT_EQ(c["bolt"], "F10T");
             // Here 単純梁 becomes 単純支持, whereas the older layout with no beam type above becomes the
             // continuous type.
             EXPECT_EQ(c["beam_type"], "単純支持");
             EXPECT_EQ(c["bolt_std"], false);
             // An unknown key such as "extra" survives the upgrade; "z" is removed on purpose, as
             // sync_axes also does.
             EXPECT_EQ(c["extra"], ojson::array({1}));
             EXPECT_FALSE(c.contains("z"));
             EXPECT_EQ(c["axes"], ojson::array({"X1", "X2", "X3"}));
             EXPECT_EQ(c["spans"][0]["mark"], "b1");
             EXPECT_EQ(c["spans"][0]["family"], "H-細幅");  // default filled in
             EXPECT_EQ(c["spans"][1]["L"], 4.0);
             EXPECT_EQ(c["weak_comb"], "全断面で検定");
         }},
        {"version 2 with case-level scallops",
         ojson{{"version", 2}, {"scallop", true}, {"scallop_r", 40}, {"bolt_std", true},
               {"spans", ojson::array({ojson{{"L", 5.0}}, ojson{{"L", 4.0}, {"scallop", false}}})}},
         [](const ojson& c) {
             // Case-level scallop values go only to a span without its own scallop key. Span 0 has
             // none and takes true and 40. Span 1 says false, so it keeps that, and its missing
             // radius becomes the default 35, not the case's 40.
             EXPECT_EQ(c["spans"][0]["scallop"], true);
             EXPECT_EQ(c["spans"][0]["scallop_r"], 40.0);
             EXPECT_EQ(c["spans"][1]["scallop"], false);
             EXPECT_EQ(c["spans"][1]["scallop_r"], 35.0);
             EXPECT_FALSE(c.contains("scallop"));
             EXPECT_EQ(c["bolt_std"], true);
         }},
        {"spans key without version, empty",
         ojson{{"spans", ojson::array()}, {"beam_type", "片持ち"}, {"axes", ojson::array({"A", "B", "C"})}},
         [](const ojson& c) {
             // The spans key alone marks the newer layout. Its empty list is filled with one span,
             // so the three axis names are cut to two.
             EXPECT_EQ(c["version"], 2);
             EXPECT_EQ(c["spans"].size(), 1u);
             EXPECT_EQ(c["axes"], ojson::array({"A", "B"}));
             EXPECT_EQ(c["cantilever"], "右端");
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const ojson before = k.in;
        const ojson once = upgrade_case(k.in);
        EXPECT_EQ(k.in, before);  // the argument is not changed
        k.check(once);
        // A second upgrade must change nothing: defaults filled in by the first pass are ordinary
        // stored values for the next one.
        EXPECT_EQ(upgrade_case(once), once);
    }
    // Text that is not a number is an error here, unlike empty text, which takes a default. An
    // array in place of a number is refused too.
    EXPECT_THROW(upgrade_case(ojson{{"L", "abc"}}), InputError);
    EXPECT_THROW(upgrade_case(ojson{{"L", 3.0}, {"scallop_r", "x"}}), InputError);
    EXPECT_THROW(upgrade_case(ojson{{"L", 3.0}, {"N_in", ojson::array()}}), InputError);
}

TEST(SteelCase, AxesAndCantileverType) {
    struct Case {
        ojson axes;
        size_t spans;
        ojson want;
    };
    // Names are cut or extended to spans + 1. If the last name ends in a number, counting goes on
    // from it with its prefix and width: X09 gives X10, and Y99 grows to Y100. Otherwise the new
    // names are blank, as after "B" or for an empty list.
    const Case cases[] = {
        {ojson::array({"X1", "X2"}), 3, ojson::array({"X1", "X2", "X3", "X4"})},
        {ojson::array({"A", "B"}), 3, ojson::array({"A", "B", "", ""})},
        {ojson::array({"1", "2", "3", "4", "5"}), 2, ojson::array({"1", "2", "3"})},
        {ojson::array(), 2, ojson::array({"", "", ""})},
        {ojson::array({"X09"}), 2, ojson::array({"X09", "X10", "X11"})},
        {ojson::array({"Y99"}), 1, ojson::array({"Y99", "Y100"})},
        {ojson::array({"12"}), 1, ojson::array({"12", "13"})},
    };
    for (const auto& k : cases) {
        ojson c = with_spans(new_case_multi(), k.spans);
        c["axes"] = k.axes;
        c["z"] = 3;
        sync_axes(c);
        EXPECT_EQ(axes_of(c), k.want) << k.axes.dump();
        EXPECT_FALSE(c.contains("z"));
    }
    ojson c = with_spans(new_case_multi(), 3);
    c["beam_type"] = "片持ち";
    c["axes"] = ojson::array({"A"});
    // A cantilever has one span, so the other two are dropped, the missing side becomes 右端 and the
    // axis names are resized to two.
    fix_cantilever(c);
    EXPECT_EQ(c["spans"].size(), 1u);
    EXPECT_EQ(c["cantilever"], "右端");
    EXPECT_EQ(c["axes"], ojson::array({"A", ""}));
    ojson d = with_spans(new_case_multi(), 3);
    // Any other beam type must pass through with its three spans.
    fix_cantilever(d);
    EXPECT_EQ(d["spans"].size(), 3u);
}

TEST(SteelCase, SupportsWeakAxisAndScallops) {
    ojson c = with_spans(new_case_multi(), 2);
    c["beam_type"] = "単純支持";
    c["sup_L"] = "固定";
    // With two spans of 単純支持 the stored 固定 is ignored rather than erased: once the case has one
    // span, the same value gives 1.0 at the left end.
    EXPECT_FALSE(sup_editable(c));
    EXPECT_EQ(end_fix(c), std::make_pair(0.0, 0.0));
    EXPECT_EQ(sup_text(c), "");
    c = with_spans(c, 1);
    EXPECT_EQ(end_fix(c), std::make_pair(1.0, 0.0));
    EXPECT_EQ(sup_text(c), "支持条件：左端 固定・右端 ピン");
    c["beam_type"] = "片持ち";
    EXPECT_EQ(end_fix(c), std::make_pair(0.0, 0.0));

    ojson w = with_spans(new_case_multi(), 3);
    EXPECT_FALSE(is_wind(w));
    w["member"] = "耐風梁";
    EXPECT_TRUE(is_wind(w));
    EXPECT_TRUE(has_weak(w));
    w["member"] = "柱";
    w["mapp_wR"] = "2.0";
    EXPECT_TRUE(has_weak(w));

    // Weak-axis supports: none on cantilevers, whole numbers otherwise.
    w["cantilever"] = "両端";
    // Span 1 lies between the two cantilever ends, so its own value counts. The number 2.7 is cut
    // to 2, but the text "2.5" is not a whole number and gives 0, as do negative, empty and
    // unreadable values.
    const ojson values[] = {2, 2.7, "3", "abc", -2, "", "2.5"};
    const int want[] = {2, 2, 3, 0, 0, 0, 0};
    for (size_t k = 0; k < std::size(values); ++k) {
        w["spans"][1]["n_sup"] = values[k];
        EXPECT_EQ(n_sup(w, 1), want[k]) << values[k].dump();
    }
    // With 両端 the first and last spans are the cantilevers, so their stored 4 reads as 0. It is
    // not lost: with なし the last span gives 4 again.
    w["spans"][0]["n_sup"] = 4;
    w["spans"][2]["n_sup"] = 4;
    EXPECT_EQ(n_sup(w, 0), 0);
    EXPECT_EQ(n_sup(w, 2), 0);
    w["cantilever"] = "なし";
    EXPECT_EQ(n_sup(w, 2), 4);
    w["beam_type"] = "片持ち";
    EXPECT_EQ(n_sup(w, 0), 0);

    ojson s = with_spans(new_case_multi(), 2);
    // Both keys are removed so that the lookup has to leave the span: first to the defaults, then
    // to the case-level values set below.
    s["spans"][0].erase("scallop");
    s["spans"][0].erase("scallop_r");
    EXPECT_EQ(span_scallop(s, 0), std::make_pair(false, 35.0));
    s["scallop"] = true;
    s["scallop_r"] = 30;
    EXPECT_EQ(span_scallop(s, 0), std::make_pair(true, 30.0));
    // Once the span has its own scallop keys, they win over the case. An empty or unreadable
    // radius then gives 35.0, not the case's 30, and does not throw as upgrade_case does.
    s["spans"][1]["scallop"] = true;
    s["spans"][1]["scallop_r"] = "";
    EXPECT_EQ(span_scallop(s, 1), std::make_pair(true, 35.0));
    s["spans"][1]["scallop_r"] = "abc";
    EXPECT_EQ(span_scallop(s, 1), std::make_pair(true, 35.0));
}

TEST(SteelCase, SectionOfASpan) {
    ojson c = new_case_multi();
    // A reference into c, so the edits below are what the readers see. Replacing or growing the
    // spans array would leave it dangling.
    ojson& s = c["spans"][0];
    s["size"] = "H-250x125x6x9";
    // The fifth value, 8.0, is not part of the size name, so splitting the name would not be
    // enough to get it.
    EXPECT_EQ(span_dims(c, 0), ojson::array({250.0, 125.0, 6.0, 9.0, 8.0}));
    EXPECT_EQ(span_props(c, 0).label, "H-250x125x6x9");
    // The optional third argument replaces the stored size for this call only.
    EXPECT_EQ(span_props(c, 0, std::string("H-100x50x5x7")).label, "H-100x50x5x7");
    s["size"] = "自動設定";
    try {
        span_props(c, 0);
        // Records a failure without throwing, so the handler below cannot swallow it.
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "断面 自動設定 が H-細幅 の一覧にありません");
    }
    // This family takes its section from dims, so the size still set to 自動設定 no longer matters.
    // The entries are text and the fourth may stay empty.
    s["family"] = "角形鋼管";
    s["dims"] = ojson::array({"200", "200", "9", ""});
    c["steel"] = "BCR295";
    // The radius depends on the steel: 22.5 is 2.5 times the third dimension, 9, for BCR295, and
    // it is 0 for SS400.
    EXPECT_EQ(span_props(c, 0).r, 22.5);
    c["steel"] = "SS400";
    EXPECT_EQ(span_props(c, 0).r, 0.0);
    EXPECT_EQ(span_props(c, 0).label, "□-200x200x9");
}
