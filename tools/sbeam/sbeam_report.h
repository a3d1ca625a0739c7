#pragma once
// The steel beam calculation report (計算書) without widgets: the page on the beam report's
// template, the block of one case and the pieces it is made of. Every function works on cases
// and steel calculation results; the window's report commands hand build_report_html on.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/data_file.h"
#include "tools/beam/beam_draw.h"
#include "tools/sbeam/steel_calc.h"

namespace torvi::sbeam_report {

// The steel rules added at the end of the page template's style element.
extern const QString REPORT_CSS;

// The result of case `index` of the list, or an exception for a case that fails.
using ResultFn = std::function<const sbeam::SteelResult&(size_t index, const ojson& c)>;

// The whole document: every case recalculated from its stored inputs (the automatic sizes are
// chosen again; the cases are not touched), or its result taken from `result` (the window's
// results kept from an earlier report). A case that fails in any way gives its title and the
// "入力エラー：" line outside any case block; the others follow normally.
QString build_report_html(const std::vector<ojson>& cases, const ResultFn& result = {});
// The block of one case (class `case`) from its steel beam result.
QString report_case(const ojson& c, const sbeam::SteelResult& r);

// ---- pieces of a case block --------------------------------------------------------------

// "強制曲げ：強軸 左端 10kN·m・右端 5kN·m（上端引張を正。…）"; empty without forced moments.
QString _mapp_text(const ojson& c);
// The sub-notes of a span's strong-axis and weak-axis load cells (already HTML).
QString _self_txt(const ojson& c, const sbeam::SteelSpanResult& r);
QString _self_txt_w(const ojson& c, const sbeam::SteelSpanResult& r, size_t i);
// The report parameter text of a load ("A:1.8m, w:20.5kN/m2").
QString _prm_text(const std::string& shape, const ojson& prm);
// The design-stress cell of check position q of a span: "Mx＝…kNm<br>My＝…kNm" or "M＝…kNm".
QString _item_pos(const sbeam::SpanCheck& k, int q);
// "N＝12.0kN".
QString _axial_label(double N);
// The check marks of the printed spans for the moment diagrams (the same on both figures).
std::vector<beam::MomentMark> _report_marks(const ojson& c, const sbeam::SteelResult& res,
                                            const std::vector<size_t>& indices);
// "検定位置の応力　1-2：M=12.3 Q=4.5" for the strong ('s') or weak ('w') figure.
QString _report_values(const ojson& c, const sbeam::SteelResult& res, const std::vector<size_t>& indices, char axis);
// "OK", or NG as a red bold span.
QString _judge(bool ok);
// True when an end bolt of the span was checked.
bool _bolt_checked(const sbeam::SpanCheck& k);
QString _td(const QString& text, const QString& cls = {}, int span = 1);
// Section values: no decimals from 9999.5 on, else d decimals.
QString _pv(double v, int d);

}  // namespace torvi::sbeam_report
