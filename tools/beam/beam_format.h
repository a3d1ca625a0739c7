#pragma once
// The number and name formats of the beam windows and reports, and the load parameter texts.
// No widgets: the steel report and the RC report share these with the windows.
#include <optional>
#include <string>

#include <QString>

#include "core/data_file.h"

namespace torvi::beam_app {

// Number formats of the beam windows and reports; an absent value prints as "".
QString f0(std::optional<double> x);
QString f1(std::optional<double> x);
QString f2(std::optional<double> x);
// "1/N" with N the nearest whole number to 1/x (ties to even); "—" when absent or not positive.
QString ratio_str(std::optional<double> x);
// "%g": at most six significant digits without trailing zeros.
QString g(double x);

// The axis name j as shown everywhere (span buttons, lists, report): the stored name trimmed, or
// the axis number from 1 when the name is blank or missing.
QString axis_label(const ojson& c, int j);
// The span name (X1-X2) as a display text, from the axis labels.
QString qspan_name(const ojson& c, int i);

// How a load's parameters are written: in the report ("A:1.8m, w:20.5kN/m2", pairs of the
// P1P2 shape on lines joined by "<br>") or on a load slot of the window ("A 1.8" lines, two
// columns from five parameters on).
enum class PrmStyle { Report, Slot };
// The parameter text of a load of `shape`; empty when the shape is unknown.
QString load_prm_text(const std::string& shape, const ojson& prm, PrmStyle style);
// The report parameter text: "A:1.8m, w:20.5kN/m2".
QString prm_text(const std::string& shape, const ojson& prm);
// The parameter text of a load slot: "A 1.8" lines, two columns from five parameters on.
QString slot_prm_text(const std::string& shape, const ojson& prm);

}  // namespace torvi::beam_app
