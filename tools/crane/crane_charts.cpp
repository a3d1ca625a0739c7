// The charts of the crane window and the moving-load simulation: the chart frame with its
// rounded value range and grid, the envelope lines, the support symbols and the governing marks
// that every chart shares; the envelope and deflection charts; the moment and deflection
// simulations of both axes with their controls and playback.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "tools/crane/crane_app.h"

namespace torvi::crane {

namespace {

QString u8(const std::string& s) { return QString::fromStdString(s); }
QString f(double v, int d) { return qfmt_fixed(v, d); }

// A number with the given decimals and a comma between every three digits of its whole part.
QString grouped(double v, int decimals) {
    // The text is formatted first and the commas are put in from right to left, so an insertion
    // does not move the places still to come. 1234567.8 with one decimal has its point at index 7;
    // commas go in at 4 and then at 1, which gives 1,234,567.8.
    QString s = qfmt_fixed(v, decimals);
    // The loop stops at the sign, so -123.4 gets no comma straight after the minus.
    const int sign = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = s.indexOf(QLatin1Char('.'));
    if (end < 0) end = int(s.size());
    for (int k = end - 3; k > sign; k -= 3) s.insert(k, QLatin1Char(','));
    return s;
}

// Reads a setting of the case as on or off, whatever JSON type it has. Missing and null are off, a
// number is on unless it is zero, and a string, list or object is on unless it is empty. The text
// "0" therefore counts as on.
bool case_flag(const ojson& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->empty();
}

const std::vector<double> DASH{4, 3};
const QString C_MAX = QStringLiteral("#e06a6a");
const QString C_MIN = QStringLiteral("#7d8fd8");
const QString C_SUP = QStringLiteral("#7a8599");
const QString C_MARK = QStringLiteral("#cc0000");
const QString C_WHEEL = QStringLiteral("#d03030");
const QString C_DEFL = QStringLiteral("#1a7a4a");
const QString C_INK = QStringLiteral("#222222");
const QString C_FILL = QStringLiteral("#e9e9e9");

// Indexed by axis like the canvases: 0 is the strong axis, 1 the weak one.
const QString DEFL_TITLE[2] = {QStringLiteral("強軸のたわみ δx（鉛直 P・固定荷重）"), QStringLiteral("弱軸のたわみ δy（水平 Pw）")};

}  // namespace

// ---- shared drawing parts ------------------------------------------------------------------

constexpr int MAX_GRID_LINES = 100;

// Rounds span / n up to 1, 2, 2.5, 5 or 10 times a power of ten. A span of 870 in 5 parts gives
// 174, so the power is 100 and the step 200. A span that is zero, negative or not a number takes 1
// as its raw step, which keeps the logarithm defined.
double CraneApp::_nice_step(double span, int n) {
    const double raw = span > 0 ? span / n : 1.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
        if (m * mag >= raw) return m * mag;
    }
    // Reached when the raw step is more than 5 times the power of ten: 600 gives 1000.
    return 10 * mag;
}

// Draws the grid, the labels and the border, and returns the frame that the callers use to turn
// positions and values into pixels. They have to draw through this frame and not through their own
// minimum and maximum, because the range is widened here to whole steps: -130 to 740 has a step of
// 200 and becomes -200 to 800.
ChartFrame CraneApp::_chart(ChartCanvas* cv, double x0, double y0, double x1, double y1, double xmax, double vmin,
                            double vmax, const QString& ylabel, bool invert) {
    const double st = _nice_step(vmax - vmin, 5);
    // + 0.0 turns a negative zero into zero: its label reads "0".
    vmin = std::floor(vmin / st) * st + 0.0;
    vmax = std::ceil(vmax / st) * st + 0.0;
    // A flat range, for example a moment of zero everywhere, is opened by one step so that the
    // frame has a height to scale by.
    if (vmax - vmin < 1e-9) vmax = vmin + st;
    ChartFrame fr{x0, y0, x1, y1, xmax > 0 ? xmax : 1.0, vmin, vmax, invert};
    const QString grey = QStringLiteral("#555555");
    // The nice step gives about five lines; the bound keeps a range that is no number (or one
    // too wide for its step to move) from drawing forever.
    for (int k = 0; k <= MAX_GRID_LINES; ++k) {
        const double v = vmin + k * st + 0.0;
        // The small allowance keeps the top line when the sum of steps lands a rounding error
        // above vmax.
        if (v > vmax + 1e-9) break;
        const double y = fr.fy(v);
        cv->line({{x0, y}, {x1, y}}, std::fabs(v) < 1e-9 ? QStringLiteral("#bdbdbd") : QStringLiteral("#e6e6e6"));
        cv->text(x0 - 6, y, st >= 1 ? grouped(std::fabs(v) < 1e-9 ? 0.0 : v, 0) : grouped(v, 1), QStringLiteral("e"), grey);
    }
    const double xs = _nice_step(fr.xmax, 4);
    for (int k = 0; k <= MAX_GRID_LINES; ++k) {
        const double X = k * xs;
        // Lines closer than 0.3 of a step to the right end are left out, because the end gets its
        // own line and label below and the two numbers would run into each other. For 11 m the
        // step is 5 and the limit 9.5, so 10 is dropped; for 12 m the limit is 10.5 and 10 stays.
        if (!(X < fr.xmax - 0.3 * xs)) break;
        cv->line({{fr.fx(X), y0}, {fr.fx(X), y1}}, QStringLiteral("#e6e6e6"));
        cv->text(fr.fx(X), y1 + 12, qfmt_g(X), QStringLiteral("center"), grey);
    }
    cv->line({{fr.fx(fr.xmax), y0}, {fr.fx(fr.xmax), y1}}, QStringLiteral("#e6e6e6"));
    cv->text(fr.fx(fr.xmax), y1 + 12, qfmt_g(fr.xmax), QStringLiteral("center"), grey);
    cv->rect(x0, y0, x1, y1, QString(), QStringLiteral("#bdbdbd"));
    const QString ink = QStringLiteral("#444444");
    cv->text((x0 + x1) / 2, y1 + 26, QStringLiteral("位置 (m)"), QStringLiteral("center"), ink);
    cv->text(x0 - 48, (y0 + y1) / 2, ylabel, QStringLiteral("center"), ink, CanvasFont::Small, 90);
    return fr;
}

// The member pointer picks the value to plot, so moments, shears and deflections share this
// routine. Each span becomes a line of its own, so the last section of one span is not joined to
// the first of the next, where the value may jump at a support.
void CraneApp::_env_lines(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& fr, double SectionResult::*key,
                          const QString& color, std::vector<double> dash, double width) {
    for (const auto& span : sections_by_span(ax)) {
        // One point makes no line.
        if (span.size() < 2) continue;
        std::vector<QPointF> pts;
        pts.reserve(span.size());
        for (const SectionResult* q : span) pts.emplace_back(fr.fx(q->X), fr.fy(q->*key));
        cv->line(std::move(pts), color, width, dash);
    }
}

// Draws the supports of the axis's own beam, which need not be the same as those of the girder.
// Names belong to the girder's supports, so they are looked up by position and not by index.
void CraneApp::_supports(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& fr, bool strong,
                         const std::vector<double>* reactions) {
    if (!ax.beam || !crane_result) return;
    const ojson& c = case_();
    const std::vector<double>& girder = crane_result->strong.beam->x0;
    const std::vector<double>& x0 = ax.beam->x0;
    const bool fix_L = case_flag(c, "fix_L"), fix_R = case_flag(c, "fix_R");
    const double y = fr.fy(0);
    for (size_t j = 0; j < x0.size(); ++j) {
        const double x = fr.fx(x0[j]);
        // A fixed end is shown as a bar, and only on the strong axis: fix_L affects the first
        // support and fix_R the last. The other supports get a triangle with its tip at the zero
        // line.
        const bool bar = strong && ((j == 0 && fix_L) || (j + 1 == x0.size() && fix_R));
        if (bar) cv->line({{x, y - 9}, {x, y + 9}}, C_SUP, 4);
        else cv->polygon({{x, y - 1}, {x - 6, y + 9}, {x + 6, y + 9}}, C_SUP);
        double ty = y + 12;
        // Positions within 1e-6 m count as the same support, and k is then the girder's support
        // number that axis_name expects. Without a match no name is written and the reaction moves
        // up into the first text row.
        for (size_t k = 0; k < girder.size(); ++k)
            if (std::fabs(girder[k] - x0[j]) <= 1e-6) {
                cv->text(x, ty, u8(axis_name(c, k)), QStringLiteral("n"), QStringLiteral("#444444"));
                ty += 13;
                break;
            }
        // Reactions are optional; the moment simulation passes them and the other charts leave
        // them out. The size test guards against a list shorter than the supports.
        if (reactions && j < reactions->size())
            cv->text(x, ty, QStringLiteral("R=") + f((*reactions)[j], 1), QStringLiteral("n"), QStringLiteral("#7a2a9a"));
    }
}

// Hangs a small triangle at the level vlow and runs a dashed line from its tip to the zero line at
// pixel column xg.
void CraneApp::_gov_mark(ChartCanvas* cv, const ChartFrame& fr, double W, double xg, double vlow, const QString& text) {
    const double ytop = fr.fy(vlow);
    cv->line({{xg, ytop + 9}, {xg, fr.fy(0)}}, C_MARK, 1, {3, 2});
    cv->polygon({{xg - 5, ytop + 1}, {xg + 5, ytop + 1}, {xg, ytop + 9}}, C_MARK);
    // In the right fifth of the chart the text goes to the left of the mark, so that it does not
    // run over the edge. With a width of 600 this starts beyond 480.
    if (xg > 0.8 * W) cv->text(xg - 7, ytop + 2, text, QStringLiteral("ne"), C_MARK);
    else cv->text(xg + 7, ytop + 2, text, QStringLiteral("nw"), C_MARK);
}

// Requires a result with a strong-axis beam, since it is dereferenced without a test; the callers
// have that from _chart_start. The weak-axis charts show the mark at the same place, because the
// position is taken from the strong girder.
void CraneApp::_defl_mark(ChartCanvas* cv, const ChartFrame& fr, double W, double vlow) {
    const CraneResult& R = *crane_result;
    if (R.spans.empty()) return;
    const size_t i = governing(R).dc;
    // Dc_x is measured from the start of its span, so the start is added: 2.9 in a span that
    // begins at 6 m lies at 8.9 m.
    const double xg = fr.fx(R.strong.beam->x0[i] + R.spans[i].Dc_x);
    _gov_mark(cv, fr, W, xg, vlow, QStringLiteral("検定位置（δ/L 最大）"));
}

// The draw methods call this as their last step, also after merely clearing a chart, so the theme
// gets to see the finished canvas.
void CraneApp::after_draw(ChartCanvas* cv) { theme::recolor(cv); }

// ---- envelope charts ------------------------------------------------------------------------

void CraneApp::_draw_all() {
    _draw_env();
    _draw_sims();
    _draw_defl(0);
    _draw_defl(1);
}

void CraneApp::_draw_env() {
    for (int a = 0; a < 2; ++a) {
        _draw_env_one(a, 'M');
        _draw_env_one(a, 'Q');
    }
}

// Common start of the charts: clears the canvas, writes the title and hands back the result, the
// record of the axis and the size. Callers must return at once on nullopt, which stands for a
// missing canvas or a missing result.
std::optional<ChartStart> CraneApp::_chart_start(ChartCanvas* cv, int axis, int min_w, int min_h, const QString& title) {
    if (!cv) return std::nullopt;
    cv->clear();
    // The canvas is already cleared here, so a chart does not keep showing an old result once that
    // result is gone.
    if (!crane_result || !crane_result->strong.beam) {
        after_draw(cv);
        return std::nullopt;
    }
    const CraneResult& R = *crane_result;
    const QSize sz = cv->draw_size(min_w, min_h);
    cv->text(8, 6, title, QStringLiteral("nw"), QStringLiteral("#000000"), CanvasFont::Bold);
    return ChartStart{R, axis == 0 ? R.strong : R.weak, double(sz.width()), double(sz.height())};
}

void CraneApp::_draw_env_one(int axis, char kind) {
    ChartCanvas* cv = cv_env[axis][kind == 'M' ? 0 : 1];
    const bool M = kind == 'M';
    const auto start = _chart_start(cv, axis, 300, 200,
                                    (M ? QStringLiteral("曲げモーメント包絡線") : QStringLiteral("せん断力包絡線")) +
                                        QStringLiteral("　") + QString::fromUtf8(AX_TITLE[size_t(axis)]));
    if (!start) return;
    const auto& [R, ax, W, H] = *start;
    double SectionResult::*hi = M ? &SectionResult::Mmax : &SectionResult::Qmax;
    double SectionResult::*lo = M ? &SectionResult::Mmin : &SectionResult::Qmin;
    // Both bounds start at zero, so the zero line that carries the supports lies inside the range
    // even when all values have one sign.
    double vmin = 0, vmax = 0;
    for (const SectionResult& q : ax.sections) {
        vmin = std::min(vmin, q.*lo);
        vmax = std::max(vmax, q.*hi);
    }
    // Both axes take the girder's total length, so a position sits at the same place in the strong
    // and weak charts. The last argument inverts the value axis for moments only.
    const ChartFrame fr = _chart(cv, 70, 28, W - 30, H - 40, R.strong.beam->total, vmin, vmax,
                                 M ? QStringLiteral("M (kNm)") : QStringLiteral("Q (kN)"), M);
    _env_lines(cv, ax, fr, hi, C_MAX, {}, 2);
    _env_lines(cv, ax, fr, lo, C_MIN, {}, 2);
    _supports(cv, ax, fr, axis == 0);
    if (M) {
        for (const auto& span : sections_by_span(ax)) {
            const SectionResult* best = nullptr;
            // The strict comparison keeps the first of equal maxima.
            for (const SectionResult* q : span)
                if (!best || q->Mmax > best->Mmax) best = q;
            // Smaller moments are not labelled, as they would read 0.0 with one decimal. The same
            // limit is used for the negative labels and in the simulation.
            if (best && best->Mmax > 0.05)
                cv->text(fr.fx(best->X), fr.fy(best->Mmax) + 4, grouped(best->Mmax, 1), QStringLiteral("n"),
                         QStringLiteral("#c03030"));
        }
        // Labels the hogging moment over the supports. Several sections can share a support's
        // position, one from each adjoining span, so the lowest of them is taken. If no section
        // lies there, low stays infinite and nothing is written.
        for (double X : ax.beam->x0) {
            double low = std::numeric_limits<double>::infinity();
            for (const SectionResult& q : ax.sections)
                if (std::fabs(q.X - X) <= 1e-6) low = std::min(low, q.Mmin);
            if (low < -0.05)
                cv->text(fr.fx(X), fr.fy(low) - 4, grouped(low, 1), QStringLiteral("s"), QStringLiteral("#3050b0"));
        }
    }
    after_draw(cv);
}

void CraneApp::_draw_defl(int axis) {
    ChartCanvas* cv = cv_defl[axis];
    const auto start = _chart_start(cv, axis, 300, 200, DEFL_TITLE[axis]);
    if (!start) return;
    const auto& [R, ax, W, H] = *start;
    // Starting from 0.01 mm keeps the range open for a girder that does not deflect.
    double vmax = 0.01;
    for (const SectionResult& q : ax.sections) vmax = std::max(vmax, q.D);
    const ChartFrame fr = _chart(cv, 70, 30, W - 30, H - 44, R.strong.beam->total, 0, vmax, QStringLiteral("δ (mm)"));
    _env_lines(cv, ax, fr, &SectionResult::D, C_DEFL, {}, 2);
    _supports(cv, ax, fr, axis == 0);
    _defl_mark(cv, fr, W, 0);
    const std::vector<double>& x0 = R.strong.beam->x0;
    for (size_t i = 0; i < R.spans.size() && i < x0.size(); ++i) {
        const SpanResult& s = R.spans[i];
        // The positions of the maxima count from the start of their span, hence the added x0.
        const double X = x0[i] + (axis == 0 ? s.D_x : s.Dy_x);
        const double d = axis == 0 ? s.D : s.Dy;
        const QString ratio = u8(ratio_str(axis == 0 ? s.dL : s.dLy));
        // Anything at or below this would read 0.00 mm.
        if (d > 0.005)
            cv->text(fr.fx(X), fr.fy(d) + 4, QStringLiteral("%1 mm（%2）").arg(f(d, 2), ratio), QStringLiteral("n"), C_INK);
    }
    cv->text(W - 34, 8,
             axis == 0 ? QStringLiteral("制限 δ/L ≦ 1/") + qfmt_g(window_defl_limit(case_()))
                       : QStringLiteral("参考（弱軸の支点間に対する比）"),
             QStringLiteral("ne"), QStringLiteral("#666666"));
    after_draw(cv);
}

// ---- moving-load simulation -----------------------------------------------------------------

void CraneApp::_sim_controls(QWidget* parent, QBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    const int ch = parent->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    SimControls s{};
    s.play = new QPushButton(QStringLiteral("▶"), parent);
    s.stop = new QPushButton(QStringLiteral("■"), parent);
    for (QPushButton* b : {s.play, s.stop}) {
        // Inside a dialog, Qt would otherwise let the Enter key press one of these buttons.
        b->setAutoDefault(false);
        b->setFixedWidth(ch * 4 + 12);
        row->addWidget(b);
    }
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("走行方向"), parent));
    s.dir = new QComboBox(parent);
    s.dir->setEditable(false);
    s.dir->addItem(QString::fromUtf8(DIR_FORWARD));
    s.dir->setMinimumContentsLength(8);
    s.dir->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(s.dir);
    row->addSpacing(8);
    s.scale = new QSlider(Qt::Horizontal, parent);
    // The slider counts thousandths of a metre, so 10000 stands for 10 m. set_position and the
    // handler below both convert with this factor and must change together.
    s.scale->setRange(0, 10000);
    row->addWidget(s.scale, 1);
    row->addSpacing(8);
    s.pos_label = new QLabel(parent);
    s.pos_label->setTextFormat(Qt::PlainText);
    // A fixed width keeps the slider from changing its length as the position text changes during
    // playback.
    s.pos_label->setFixedWidth(ch * 26 + 12);
    row->addWidget(s.pos_label);
    into->addLayout(row);
    // Taken before the set is appended, so k is the index the set will have. The handler below
    // keeps this index and not a reference, because the vector may move its elements when another
    // set is added.
    const size_t k = sim_sets.size();
    s.play->setObjectName(QStringLiteral("btn_play%1").arg(k));
    s.stop->setObjectName(QStringLiteral("btn_stop%1").arg(k));
    s.dir->setObjectName(QStringLiteral("cb_dir%1").arg(k));
    s.scale->setObjectName(QStringLiteral("scale_pos%1").arg(k));
    s.pos_label->setObjectName(QStringLiteral("lbl_pos%1").arg(k));
    connect(s.play, &QPushButton::clicked, this, [this] { guarded(this, app_name(), [this] { toggle_play(); }); });
    connect(s.stop, &QPushButton::clicked, this, [this] { guarded(this, app_name(), [this] { stop_reset(); }); });
    connect(s.dir, &QComboBox::activated, this, [this, k](int) {
        guarded(this, app_name(), [this, k] {
            // The direction is shared by all control sets as the text of the choice, which
            // sim_train compares. The other boxes are brought into line with their signals
            // blocked.
            sim_dir = sim_sets[k].dir->currentText();
            for (const SimControls& o : sim_sets) {
                QSignalBlocker b(o.dir);
                o.dir->setCurrentIndex(o.dir->findText(sim_dir));
            }
            _draw_sims();
        });
    });
    // This signal also fires when code moves the slider, which is why set_position blocks it.
    connect(s.scale, &QSlider::valueChanged, this, [this](int v) {
        guarded(this, app_name(), [this, v] {
            set_position(v / 1000.0);
            _draw_sims();
        });
    });
    sim_sets.push_back(s);
}

// Single place that moves the train: stores the position and brings every slider to it. It does
// not redraw, so callers follow it with _draw_sims.
void CraneApp::set_position(double pos) {
    sim_pos = pos;
    for (const SimControls& s : sim_sets) {
        // Unblocked, setValue would run the slider's handler, which would replace sim_pos by the
        // value rounded to a millimetre and redraw in the middle of the update. With the block,
        // 3.2004 stays in sim_pos while the slider shows 3200.
        QSignalBlocker b(s.scale);
        s.scale->setValue(int(std::lround(pos * 1000)));
    }
}

// Index into the axis's trains: 1 for the reversed one when that direction is chosen and there are
// two trains, otherwise 0.
int CraneApp::sim_train(const AxisRecord& ax) const {
    return sim_dir == QString::fromUtf8(DIR_REVERSED) && ax.trains.size() == 2 ? 1 : 0;
}

void CraneApp::_draw_sims() {
    for (int a = 0; a < 2; ++a) {
        _draw_sim(a);
        _draw_dsim(a);
    }
}

void CraneApp::_legend(ChartCanvas* cv, double x, double y, const std::vector<LegendItem>& items) {
    for (const LegendItem& it : items) {
        // The kind selects the symbol: a dashed line, a triangle pointing down for a load or one
        // pointing up for a support. Other kinds, "fill" and "line" among them, get an outlined
        // box.
        if (it.kind == QLatin1String("dash")) cv->line({{x, y}, {x + 26, y}}, it.color, 2, DASH);
        else if (it.kind == QLatin1String("tri")) cv->polygon({{x + 13, y + 5}, {x + 7, y - 5}, {x + 19, y - 5}}, it.color);
        else if (it.kind == QLatin1String("sup")) cv->polygon({{x + 13, y - 5}, {x + 7, y + 5}, {x + 19, y + 5}}, it.color);
        else cv->rect(x, y - 5, x + 26, y + 5, QStringLiteral("#eeeeee"), it.color, 2);
        cv->text(x + 32, y, it.text, QStringLiteral("w"), QStringLiteral("#444444"));
        // The next item starts after the symbol, the measured text and a gap of 16: a text 60 wide
        // moves x by 108.
        x += 32 + cv->text_width(it.text, CanvasFont::Small) + 16;
    }
}

void CraneApp::wheel_marks(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& fr, int t) {
    // A negative index turns into a huge unsigned number and is rejected by the same test.
    if (size_t(t) >= ax.trains.size() || !ax.beam) return;
    const double y0 = fr.fy(0);
    for (const WheelAt& w : ax.trains[size_t(t)]) {
        // sim_pos is where the leading wheel stands and d_m the distance behind it. At 5.0 a wheel
        // 3.2 m behind stands at 1.8; at 2.0 it would be at -1.2, not yet on the girder, and is
        // skipped. The allowance keeps a wheel that stands exactly on an end.
        const double x = sim_pos - w.d_m;
        if (w.load_kN == 0 || x < -1e-9 || x > ax.beam->total + 1e-9) continue;
        const double X = fr.fx(x);
        cv->polygon({{X, y0 - 1}, {X - 5, y0 - 10}, {X + 5, y0 - 10}}, C_WHEEL);
        cv->text(X, y0 - 13, qfmt_g(w.load_kN) + QStringLiteral("kN"), QStringLiteral("s"), QStringLiteral("#c02020"));
    }
}

void CraneApp::_draw_sim(int axis) {
    ChartCanvas* cv = cv_sim[axis];
    const auto start = _chart_start(cv, axis, 400, 200, QString::fromUtf8(AX_TITLE[size_t(axis)]));
    if (!start) return;
    const auto& [R, ax, W, H] = *start;
    const int t = sim_train(ax);
    const auto diagram = moment_diagram(ax, t, sim_pos);
    if (axis == 0)
        _legend(cv, 150, 14,
                {{QStringLiteral("fill"), QStringLiteral("#bbbbbb"), QStringLiteral("梁")},
                 {QStringLiteral("dash"), C_MAX, QStringLiteral("最大包絡線")},
                 {QStringLiteral("dash"), C_MIN, QStringLiteral("最小包絡線")},
                 {QStringLiteral("line"), QStringLiteral("#333333"), QStringLiteral("現在 BMD")},
                 {QStringLiteral("sup"), C_SUP, QStringLiteral("支点")},
                 {QStringLiteral("tri"), C_WHEEL, QStringLiteral("集中荷重")}});
    // The range comes from the envelope and not from the current diagram, so the scale holds still
    // while the train moves.
    double vmin = 0, vmax = 0;
    for (const SectionResult& q : ax.sections) {
        vmin = std::min(vmin, q.Mmin);
        vmax = std::max(vmax, q.Mmax);
    }
    const double total = R.strong.beam->total;
    const ChartFrame fr = _chart(cv, 70, 30, W - 30, H - 44, total, vmin, vmax,
                                 axis == 0 ? QStringLiteral("Mx (kNm)") : QStringLiteral("My (kNm)"));
    _env_lines(cv, ax, fr, &SectionResult::Mmax, C_MAX, DASH, 1.5);
    _env_lines(cv, ax, fr, &SectionResult::Mmin, C_MIN, DASH, 1.5);
    const double y0 = fr.fy(0);
    cv->line({{fr.fx(0), y0}, {fr.fx(total), y0}}, QStringLiteral("#999999"), 3);
    // All the areas are filled before any curve is drawn, so the fill of one span cannot cover the
    // line of its neighbour. Each area is closed along the zero line by an extra point at both
    // ends.
    for (const auto& [span, pts] : diagram) {
        if (pts.empty()) continue;
        std::vector<QPointF> poly;
        poly.reserve(pts.size() + 2);
        poly.emplace_back(fr.fx(pts.front().first), y0);
        for (const auto& [X, m] : pts) poly.emplace_back(fr.fx(X), fr.fy(m));
        poly.emplace_back(fr.fx(pts.back().first), y0);
        cv->polygon(std::move(poly), C_FILL);
    }
    for (const auto& [span, pts] : diagram) {
        std::vector<QPointF> line;
        line.reserve(pts.size());
        for (const auto& [X, m] : pts) line.emplace_back(fr.fx(X), fr.fy(m));
        cv->line(std::move(line), QStringLiteral("#333333"), 2);
    }
    const std::vector<double> react = reactions_at(ax, t, sim_pos);
    _supports(cv, ax, fr, axis == 0, &react);
    if (!R.spans.empty()) {
        const Governing g = governing(R);
        _gov_mark(cv, fr, W, fr.fx(R.strong.beam->x0[g.main.span] + g.main.chk.x), vmin, QStringLiteral("検定位置"));
    }
    wheel_marks(cv, ax, fr, t);
    // These point into the diagram's own points, so diagram must stay alive and unchanged until
    // the labels are written.
    const std::pair<double, double>* hi = nullptr;
    const std::pair<double, double>* lo = nullptr;
    for (const auto& [span, pts] : diagram)
        for (const auto& p : pts) {
            if (!hi || p.second > hi->second) hi = &p;
            if (!lo || p.second < lo->second) lo = &p;
        }
    if (hi && hi->second > 0.05)
        cv->text(fr.fx(hi->first), fr.fy(hi->second) + 4, grouped(hi->second, 1), QStringLiteral("n"), C_INK, CanvasFont::Bold);
    if (lo && lo->second < -0.05)
        cv->text(fr.fx(lo->first), fr.fy(lo->second) - 4, grouped(lo->second, 1), QStringLiteral("s"), C_INK, CanvasFont::Bold);
    // Lt behind the leading wheel is the last one. The figure is negative while that wheel has not
    // reached the girder: with Lt 3.2 and sim_pos 2.0 it reads -1.20 m.
    const QString where = QStringLiteral("%1 m（最後尾車輪の位置）").arg(f(sim_pos - R.strong.Lt, 2));
    for (const SimControls& s : sim_sets) s.pos_label->setText(where);
    after_draw(cv);
}

void CraneApp::_draw_dsim(int axis) {
    ChartCanvas* cv = cv_dsim[axis];
    const auto start = _chart_start(cv, axis, 400, 200, DEFL_TITLE[axis]);
    if (!start) return;
    const auto& [R, ax, W, H] = *start;
    const int t = sim_train(ax);
    // One deflection per section, in the order of ax.sections; the loops below pair the two by
    // index and stop at the shorter list.
    const std::vector<double> d = deflection_at(ax, t, sim_pos);
    if (axis == 0)
        _legend(cv, 290, 14,
                {{QStringLiteral("dash"), C_DEFL, QStringLiteral("最大たわみ")},
                 {QStringLiteral("line"), QStringLiteral("#333333"), QStringLiteral("現在のたわみ")},
                 {QStringLiteral("sup"), C_SUP, QStringLiteral("支点")},
                 {QStringLiteral("tri"), C_WHEEL, QStringLiteral("集中荷重")}});
    double vmax = 0.01, vmin = 0;
    for (const SectionResult& q : ax.sections) vmax = std::max(vmax, q.D);
    // The current line is included in the range because it can go below zero, where a span lifts
    // while its neighbour is loaded; the envelope drawn here holds only the maxima.
    for (double v : d) {
        vmax = std::max(vmax, v);
        vmin = std::min(vmin, v);
    }
    const ChartFrame fr = _chart(cv, 70, 30, W - 30, H - 44, R.strong.beam->total, vmin, vmax, QStringLiteral("δ (mm)"));
    _env_lines(cv, ax, fr, &SectionResult::D, C_DEFL, DASH, 1.5);
    const double y0 = fr.fy(0);
    std::vector<std::vector<size_t>> spans(ax.beam->n);
    // Collects section indices, not values, because position and deflection sit in two separate
    // lists.
    for (size_t k = 0; k < ax.sections.size() && k < d.size(); ++k)
        if (ax.sections[k].span < spans.size()) spans[ax.sections[k].span].push_back(k);
    for (const auto& ks : spans) {
        if (ks.size() < 2) continue;
        std::vector<QPointF> line;
        line.reserve(ks.size());
        for (size_t k : ks) line.emplace_back(fr.fx(ax.sections[k].X), fr.fy(d[k]));
        std::vector<QPointF> poly;
        poly.reserve(ks.size() + 2);
        poly.emplace_back(line.front().x(), y0);
        // The area copies the points first; the line itself is moved away only after the fill has
        // been drawn.
        poly.insert(poly.end(), line.begin(), line.end());
        poly.emplace_back(line.back().x(), y0);
        cv->polygon(std::move(poly), C_FILL);
        cv->line(std::move(line), QStringLiteral("#333333"), 2);
    }
    _supports(cv, ax, fr, axis == 0);
    _defl_mark(cv, fr, W, vmin);
    wheel_marks(cv, ax, fr, t);
    // The size of the list stands for "none found yet", so an empty list leaves no label.
    size_t best = d.size();
    for (size_t k = 0; k < d.size() && k < ax.sections.size(); ++k)
        if (best == d.size() || d[k] > d[best]) best = k;
    if (best < d.size() && d[best] > 0.005)
        cv->text(fr.fx(ax.sections[best].X), fr.fy(d[best]) + 4, f(d[best], 2) + QStringLiteral(" mm"), QStringLiteral("n"),
                 C_INK, CanvasFont::Bold);
    after_draw(cv);
}

// ---- playback ---------------------------------------------------------------------------

namespace {
void set_play_text(const std::vector<CraneApp::SimControls>& sets, const QString& t) {
    for (const auto& s : sets) s.play->setText(t);
}
}  // namespace

void CraneApp::toggle_play() {
    // Pausing leaves sim_pos alone, so the next press goes on from the same place.
    if (_playing) {
        _play->stop();
        _playing = false;
        set_play_text(sim_sets, QStringLiteral("▶"));
        return;
    }
    // Flag and button text are set before the first tick, because _tick takes both back when there
    // is no result. Set afterwards, they would show playback that is not running.
    _playing = true;
    set_play_text(sim_sets, QStringLiteral("❚❚"));
    _tick();
}

// Unlike a pause, this puts the train back to position 0 and redraws. It also works while there is
// no timer yet.
void CraneApp::stop_reset() {
    if (_play) _play->stop();
    _playing = false;
    set_play_text(sim_sets, QStringLiteral("▶"));
    set_position(0.0);
    _draw_sims();
}

void CraneApp::_tick() {
    if (!crane_result || !crane_result->strong.beam) {
        // Nothing to move: the buttons must not show a pause while nothing plays.
        _play->stop();
        _playing = false;
        set_play_text(sim_sets, QStringLiteral("▶"));
        return;
    }
    // The pass ends when the last wheel leaves the girder, so the leading wheel travels the
    // girder's length plus the train's: 12 m and 3.2 m give 15.2 m, divided into ticks_per_pass
    // equal steps.
    const double end = crane_result->strong.beam->total + crane_result->strong.Lt;
    double pos = sim_pos + end / ticks_per_pass;
    // Past the end the train starts again from 0, so playback repeats until it is paused or
    // stopped.
    if (pos > end) pos = 0.0;
    set_position(pos);
    _draw_sims();
    // Started anew after the drawing, so the wait begins only once the charts are done and slow
    // drawing does not pile up ticks.
    _play->start(tick_ms);
}

void CraneApp::_stop_if_playing() {
    // A paused simulation is left where it is; only a running one is reset.
    if (_playing) stop_reset();
}

}  // namespace torvi::crane
