#pragma once
// Stand-ins for engine and drawing functions that are still being finished on other branches.
// Each one is small and has the final function's name and contract; the window calls them only
// through this header, so replacing a stand-in by the real function is a one-line change here.
#include <string>
#include <vector>

#include <QString>

#include "core/data_file.h"

class QPainter;
class QRectF;
class QWidget;

namespace torvi::beam_app::seam {

// STAND-IN (RC engine): "X1-X2", a blank axis name replaced by its joint number.
QString span_name(const ojson& c, int i);
// STAND-IN (RC engine): "5/2-D25", "—" without bars.
QString bar_label(const ojson& counts, const std::string& bar);
// STAND-IN (RC engine): the span's bar sizes, the case's for "初期値".
std::string main_bar(const ojson& c, int s);
std::string st_bar(const ojson& c, int s);
// STAND-IN (RC engine): layer pitch from the case's bar table, else the default.
double layer_pitch(const std::string& bar, const ojson* c = nullptr);
// STAND-IN (RC engine): dt of layer k (1..3) of the top or bottom face.
double layer_dt(const ojson& c, int s, bool top, int k);
// STAND-IN (RC engine): the RC bar sizes D10..D41 and the table of a new file.
std::vector<std::string> rc_dias();
ojson default_rebar_table();
ojson auto_rebar_default();
// STAND-IN (RC engine): the beam calculation result {spans, all_ok, info}. Until the section
// check lands this is the analysis alone, with no section check record.
ojson calculate(const ojson& c);
// STAND-IN (RC engine): the automatic bar arrangement.
ojson auto_rebar(std::vector<ojson>& cases, const std::vector<std::pair<int, int>>& targets, const ojson& setting);

// STAND-IN (drawings): the load-shape figure of one load in the box (x0, base y, width, height).
void draw_shape(QPainter& p, const std::string& shape, const ojson& prm, double L, double x0, double y0, double w,
                double h, char fixed);

}  // namespace torvi::beam_app::seam
