/*
 * Carries soil data between the texts of the window's grid, the stored case and the engine, and
 * turns a result into readable text. A pasted range goes through paste_lines and apply_paste into
 * grid rows, form_layers turns the filled rows into layers that still hold texts, and numeric_copy
 * converts those to numbers or throws an InputError. Blank rows are dropped on the way, so a
 * layer's position can differ from its grid No. The list from layer_grid_nos, taken from the same
 * rows, restores the number for numeric_copy and grid_message.
 */
#include "tools/liq/liq_form.h"

#include <QRegularExpression>

#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/liq/liq_charts.h"

namespace torvi::liq {

namespace {

// Built on the first call, so it does not depend on the order in which globals of different source
// files are initialised.
const QString& ROW_ERROR() {
    static const QString s = QStringLiteral("：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）");
    return s;
}

// k counts layers from 0. With grid numbers {1, 3}, k = 1 names No.3; with an empty list it names
// No.2.
QString grid_label(const std::vector<int>& grid_nos, size_t k) {
    const int n = k < grid_nos.size() ? grid_nos[k] : int(k) + 1;
    return QStringLiteral("土質データ No.%1").arg(n);
}

// Takes a null pointer so that the result of field() can be passed straight in. None covers both
// blank and unreadable values; blank() tells them apart where that matters.
std::optional<double> number_of(const ojson* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number()) {
        const double x = v->get<double>();
        return finite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (v->is_string()) return parse_number(v->get<std::string>());
    return std::nullopt;
}

bool blank(const ojson* v) {
    if (v == nullptr || v->is_null()) return true;
    return v->is_string() && trim_blanks(QString::fromStdString(v->get<std::string>())).isEmpty();
}

// The pointer refers into obj and is valid only as long as obj lives and is not changed.
const ojson* field(const ojson& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

QString g6(double x) { return qfmt_g(x); }
QString f(double x, int n) { return qfmt_fixed(x, n); }
// Padded to four characters, so 150 becomes " 150" and lines up with a four-digit acceleration.
QString acc4(double a) { return g6(a).rightJustified(4, u' '); }

}  // namespace

QString row_error(int grid_no) { return QStringLiteral("土質データ No.%1").arg(grid_no) + ROW_ERROR(); }

QString row_limit_message(int rows) {
    return QStringLiteral("土質データは %1 行までです（%2 行あります）").arg(MAX_SOIL_ROWS).arg(rows);
}

// Layers are counted after the upgrade, and a "layers" value that is not an array counts as none.
// Exactly MAX_SOIL_ROWS layers are still accepted.
ojson convert_stored(const ojson& stored) {
    ojson c = upgrade_case(stored);
    const auto it = c.find("layers");
    const int n = it != c.end() && it->is_array() ? int(it->size()) : 0;
    if (n > MAX_SOIL_ROWS) throw InputError(row_limit_message(n));
    return c;
}

QString stored_title(const QString& typed) {
    const QString t = trim_blanks(typed);
    return t.isEmpty() ? QStringLiteral("無題") : t;
}

QString shown_value(const ojson& obj, const char* key) {
    const ojson* v = field(obj, key);
    if (v == nullptr || v->is_null()) return {};
    if (v->is_string()) {
        const QString s = QString::fromStdString(v->get<std::string>());
        return trim_blanks(s).isEmpty() ? QString() : s;
    }
    // Integers are written directly, without a detour through double that could alter large ones.
    if (v->is_number_integer()) return QString::fromStdString(v->dump());
    if (v->is_number()) {
        QString s = QString::fromStdString(float_text(v->get<double>()));
        // A whole number held as a double would show as "3.0"; cutting the ending gives "3".
        if (s.endsWith(QLatin1String(".0"))) s.chop(2);
        return s;
    }
    return QString::fromStdString(v->dump());
}

bool row_filled(const GridRow& row) {
    for (const auto& t : row)
        if (!trim_blanks(t).isEmpty()) return true;
    return false;
}

GridRows without_trailing_blanks(GridRows rows) {
    while (!rows.empty() && !row_filled(rows.back())) rows.pop_back();
    return rows;
}

// Uses the same row_filled test as form_layers, so the n-th number belongs to the n-th layer. Rows
// that are filled, blank and filled give {1, 3}. Changing the test in one of them alone would make
// error messages name the wrong row.
std::vector<int> layer_grid_nos(const GridRows& rows) {
    std::vector<int> nos;
    for (size_t k = 0; k < rows.size(); ++k)
        if (row_filled(rows[k])) nos.push_back(int(k) + 1);
    return nos;
}

// Nothing is checked here: a row with only Fc filled becomes a layer with empty z, N and g, which
// numeric_copy then refuses.
ojson form_layers(const GridRows& rows) {
    ojson layers = ojson::array();
    for (const auto& row : rows) {
        if (!row_filled(row)) continue;
        ojson l = ojson::object();
        l["z"] = trim_blanks(row[0]).toStdString();
        l["N"] = trim_blanks(row[1]).toStdString();
        l["g"] = trim_blanks(row[2]).toStdString();
        l["Fc"] = trim_blanks(row[3]).toStdString();
        layers.push_back(std::move(l));
    }
    return layers;
}

// The three outcomes differ: none for text such as a heading, an empty string for a blank cell,
// and otherwise the cleaned text, not a number, so "1.50" keeps its final zero. For example "－５．０"
// gives "-5.0" and "1,234" gives "1234".
std::optional<QString> cell_num(const QString& cell) {
    QString s;
    for (QChar ch : trim_blanks(cell)) {
        const char16_t u = ch.unicode();
        if (u == u',' || u == u'\u3000') continue;
        if (u >= u'０' && u <= u'９') s += QChar(u'0' + (u - u'０'));
        else if (u == u'．') s += u'.';
        else if (u == u'－') s += u'-';
        else s += ch;
    }
    // Trimmed a second time because dropping a comma can expose a space: ", 5" has become " 5" by
    // now.
    s = s.trimmed();
    if (s.isEmpty()) return QString();
    if (!parse_number(s)) return std::nullopt;
    return s;
}

PasteLines paste_lines(const QString& clipboard, int j) {
    PasteLines out;
    QString text = clipboard;
    // CRLF is replaced first; a lone CR converted earlier would turn each CRLF into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && trim_blanks(lines.back()).isEmpty()) lines.removeLast();
    // Trailing blank lines are already gone, so a single copied cell that ends in a line break
    // still counts as an ordinary paste. One line with a tab is a range.
    if (lines.size() <= 1 && !clipboard.contains(u'\t')) {
        out.ordinary = true;
        return out;
    }
    // j must be 0 to 3. Pasting into column 2 leaves room for two cells, and further cells of a
    // line are ignored before they are checked.
    const int width = 4 - j;
    for (const QString& line : lines) {
        QStringList cells = line.split(u'\t').mid(0, width);
        QStringList clean;
        bool ok = true, any = false;
        // One unreadable cell drops the whole line, and so does a line with only blank cells. The
        // lines after it move up, leaving no gap in the grid.
        for (const QString& c : cells) {
            auto v = cell_num(c);
            if (!v) {
                ok = false;
                break;
            }
            any = any || !v->isEmpty();
            clean << *v;
        }
        if (ok && any) out.lines.push_back(clean);
    }
    return out;
}

// Two lines pasted at k = 3 need five rows; rows added to reach that start blank. A blank pasted
// cell overwrites the old text with an empty one, and the test on j + c keeps writes within the
// four fields.
GridRows apply_paste(GridRows rows, int k, int j, const std::vector<QStringList>& lines) {
    const size_t need = size_t(k) + lines.size();
    if (rows.size() < need) rows.resize(need);
    for (size_t i = 0; i < lines.size(); ++i)
        for (int c = 0; c < lines[i].size() && j + c < 4; ++c) rows[size_t(k) + i][size_t(j + c)] = lines[i][c];
    return rows;
}

// Only the layers are rebuilt; M, gwl and the other keys are copied as they stand. The first layer
// that does not convert ends the conversion.
ojson numeric_copy(const ojson& c, const std::vector<int>& grid_nos) {
    ojson n = c;
    ojson layers = ojson::array();
    if (const ojson* stored = field(c, "layers"); stored != nullptr && stored->is_array()) {
        size_t k = 0;
        for (const auto& l : *stored) {
            const QString bad = grid_label(grid_nos, k) + ROW_ERROR();
            ++k;
            if (!l.is_object()) throw InputError(bad);
            ojson layer = ojson::object();
            for (const char* key : {"z", "N", "g"}) {
                auto x = number_of(field(l, key));
                if (!x) throw InputError(bad);
                layer[key] = *x;
            }
            const ojson* fc = field(l, "Fc");
            // A blank Fc stays "" and is not turned into 0, so it remains distinguishable from an
            // entered zero. Only a filled but unreadable Fc is an error.
            if (blank(fc)) {
                layer["Fc"] = "";
            } else if (auto x = number_of(fc)) {
                layer["Fc"] = *x;
            } else {
                throw InputError(bad);
            }
            layers.push_back(std::move(layer));
        }
    }
    n["layers"] = std::move(layers);
    return n;
}

// With grid numbers {1, 3}, "土質データ 2 行目：" at the start becomes "土質データ No.3：" and the rest of the
// message is kept.
QString grid_message(const QString& message, const std::vector<int>& grid_nos) {
    static const QRegularExpression re(QStringLiteral("^土質データ (\\d+) 行目："));
    const auto m = re.match(message);
    if (!m.hasMatch()) return message;
    const size_t k = size_t(m.captured(1).toLongLong());
    // The number in the message counts from 1, so 0 would wrap round in k - 1. A number too long
    // to convert also arrives here as 0.
    if (k == 0) return message;
    return grid_label(grid_nos, k - 1) + u'：' + message.mid(m.capturedLength());
}

// Of the case only split_gwl is read; the other values come from R, so c must be the case that R
// was calculated from.
QStringList process_lines(const ojson& c, const LiqResult& R) {
    QStringList L;
    QStringList accs_g;
    for (double a : R.accels) accs_g << g6(a);
    const bool split = get_bool(c, "split_gwl", false);
    L << QStringLiteral("■ 計算条件");
    L << QStringLiteral("  マグニチュード M = %1、rn = 0.1×(M − 1) = %2").arg(g6(R.M), f(R.rn, 3));
    L << QStringLiteral("  地下水位 GL−%1 m").arg(g6(R.gwl)) +
             (split ? QStringLiteral("（地下水位で層を分けて σ'z を計算）") : QString());
    L << QStringLiteral("  水平加速度 αmax = ") + accs_g.join(u'・') + QStringLiteral(" gal");
    L << QString() << QStringLiteral("■ 式");
    L << QStringLiteral("  rd = 1 − 0.015z、N1 = N×√(100/σ'z)、Na = N1 + ΔNf");
    L << QStringLiteral("  τd/σ'z = rn×(αmax/g)×(σz/σ'z)×rd");
    L << QStringLiteral("  τL/σ'z = 0.45×0.57×{16√Na/100 + (16√Na/(94 − 19 log 5))^14}");
    L << QStringLiteral("  FL = (τL/σ'z)/(τd/σ'z)、γcy：Na と τd/σ'z から図を読み取り");
    L << QStringLiteral("  Dcy = Σ γcy×H（FL ≦ 1 の層）、PL = Σ (1 − FL)×W(z)×H、W(z) = 10 − 0.5z");
    L << QString() << QStringLiteral("■ 各層の計算");
    for (const LayerResult& r : R.rows) {
        // A layer that was not judged gets one line with the reason and none of the calculated
        // values.
        if (!r.target) {
            L << QStringLiteral("  z = %1 m：対象外（%2）").arg(g6(r.z), QString::fromStdString(r.why));
            continue;
        }
        L << QStringLiteral("  z = %1 m（H = %2 m）：N = %3、Fc = %4%、σz = %5、σ'z = %6 kN/m2")
                 .arg(g6(r.z), f(r.h, 2), g6(r.N), g6(r.Fc.value_or(0)), f(r.sz, 2), f(r.szp, 2));
        L << QStringLiteral("     rd = %1、N1 = %2、ΔNf = %3、Na = %4、τL/σ'z = %5、W(z) = %6")
                 .arg(f(r.rd, 4), f(r.N1, 3), f(r.dNf, 3), f(r.Na, 3), f(r.tl, 4), f(r.W, 2));
        for (const auto& [a, x] : r.acc) {
            QString s = QStringLiteral("     %1gal：τd/σ'z = %2、FL = %3").arg(acc4(a), f(x.td, 4), f(x.FL, 3));
            // The remark tests FL itself, while the settlement term below follows x.liq and the PL
            // term appears only when it is above zero.
            if (x.FL <= 1.0) s += QStringLiteral("（液状化の可能性あり）");
            s += QStringLiteral("、γcy = %1%").arg(gcy_text(x));
            if (x.liq) s += QStringLiteral("、γcy×H = %1 cm").arg(f(x.dcy, 2));
            if (x.pl > 0) s += QStringLiteral("、(1−FL)W(z)H = %1").arg(f(x.pl, 2));
            L << s;
        }
        const QString range = r.beta_key == "0-10" ? QStringLiteral("0≦z<10m") : QStringLiteral("10≦z<20m");
        L << QStringLiteral("     β = %1（%2）、E0 = 700×%3×%4 = %5 kN/m2")
                 .arg(f(r.beta, 4), range, g6(r.N), f(r.beta, 4), f(r.E0, 1));
    }
    L << QString() << QStringLiteral("■ 判定");
    for (double a : R.accels) {
        // R.summ needs an entry for each acceleration in R.accels, as at() throws for a missing
        // one.
        const AccSummary& s = R.summ.at(a);
        if (R.targets.empty()) {
            // Nothing was judged: no count, sum or rank reads as safe.
            L << QStringLiteral("  %1gal：FL ≦ 1 の層 %2、Dcy = %2、PL = %2").arg(acc4(a), QString::fromUtf8(NO_RANK));
            continue;
        }
        // The texts go into one arg call, so a percent sign followed by a digit inside an inserted
        // text is not taken for a place marker.
        L << QStringLiteral("  %1gal：FL ≦ 1 の層 %2 層、Dcy = %3 cm（%4）、PL = %5（%6）")
                 .arg(acc4(a), QString::number(s.n_liq), f(s.Dcy, 2), QString::fromStdString(s.dcy_text), f(s.PL, 2),
                      QString::fromStdString(s.pl_text));
    }
    if (!R.warn.empty()) {
        L << QString();
        for (const auto& w : R.warn) L << QStringLiteral("※") + QString::fromStdString(w);
    }
    return L;
}

}  // namespace torvi::liq
