/*
 * Builds the auto-rebar form from the default setting overlaid with the caller's, then turns the
 * fields back into a JSON setting through one checked reader. Both a run and OK go through that
 * reader, so bad input stops either before anything is stored. A run hands the setting to the
 * window's hook, keeps the undo data it returns and lists the resulting marks; a later run
 * replaces that undo data, so just the last run can be taken back. The caller reads the outcome
 * from `setting` and `changed` once the dialog closes.
 */
#include "tools/beam/auto_rebar_dialog.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_design.h"

namespace torvi::beam_app {

namespace {

const QString TITLE = QStringLiteral("自動配筋");
const QString MSG_ROWS = QStringLiteral("並び本数の表は、梁幅（正の数値）と並び本数（1以上の整数）を入力してください。");
const QString MSG_MARKS = QStringLiteral("符号の種類数・開始番号は整数で入力してください（種類数は1以上）。");

// A spin box whose text may hold anything while typed: the dialog reads and checks it itself.
class FreeSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Accepting any text lets letters or an empty field be typed, which QSpinBox would otherwise
    // block; read_inputs then reports them with a message.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    // Text that does not parse keeps the current number and a parsed one is clamped, so 45 in a 1
    // to 20 box gives 20.
    int valueFromText(const QString& text) const override {
        auto v = parse_int(text.trimmed());
        return v ? int(std::clamp<long long>(*v, minimum(), maximum())) : value();
    }
    void fixup(QString&) const override {}
};

QLabel* grey(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    return l;
}

// Reads a whole number from the setting, dropping any fraction. A missing key, a non-number, a
// non-finite value and zero all give the fallback, so zero counts as not set.
int whole_or(const ojson& s, const char* key, int fallback) {
    if (!s.contains(key) || !s[key].is_number()) return fallback;
    const double v = s[key].get<double>();
    if (!finite(v) || v == 0) return fallback;
    return int(trunc_to_int(v));
}

}  // namespace

AutoRebarDialog::AutoRebarDialog(QWidget* master, const ojson& given, Hooks hooks)
    : QDialog(master), hooks_(std::move(hooks)) {
    setWindowTitle(TITLE);
    setModal(true);
    // The overlay goes key by key at the top level: a given "rows" replaces the default table as a
    // whole, while keys not given keep their defaults.
    ojson s = beam::AUTO_REBAR_DEFAULT;
    if (given.is_object())
        for (auto it = given.begin(); it != given.end(); ++it) s[it.key()] = it.value();
    QFont bold = font();
    bold.setBold(true);
    // The cast gives null for a null master or another kind of window, and the headings then use
    // the dialog's own font in bold.
    if (auto* app = dynamic_cast<BeamApp*>(master)) bold = app->font_bold_;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* cols = new QHBoxLayout();
    outer->addLayout(cols);

    auto* left = new QVBoxLayout();
    auto* h1 = new QLabel(QStringLiteral("並び本数（梁幅ごと）"), this);
    h1->setFont(bold);
    left->addWidget(h1);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("梁幅 B (mm) 以上"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("並び本数 (本)"), this), 0, 1);
    std::vector<std::pair<double, double>> rows;
    // Entries that are not a pair of numbers are skipped, so a damaged table still opens with the
    // rows that can be read.
    if (s.contains("rows") && s["rows"].is_array())
        for (const ojson& r : s["rows"])
            if (r.is_array() && r.size() >= 2 && r[0].is_number() && r[1].is_number())
                rows.emplace_back(r[0].get<double>(), r[1].get<double>());
    // Rows are shown by rising width; the stable sort keeps equal widths in their given order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < NROWS; ++i) {
        auto* w = new QLineEdit(this);
        auto* n = new QLineEdit(this);
        w->setAlignment(Qt::AlignRight);
        n->setAlignment(Qt::AlignRight);
        w->setFixedWidth(w->fontMetrics().averageCharWidth() * 8 + 12);
        n->setFixedWidth(n->fontMetrics().averageCharWidth() * 6 + 12);
        // Field pairs beyond the table stay empty, and read_inputs skips empty pairs.
        if (i < int(rows.size())) {
            w->setText(g(rows[size_t(i)].first));
            n->setText(QString::number(trunc_to_int(rows[size_t(i)].second)));
        }
        grid->addWidget(w, i + 1, 0);
        grid->addWidget(n, i + 1, 1);
        rows_[size_t(i)] = {w, n};
    }
    left->addLayout(grid);
    left->addWidget(grey(this, QStringLiteral("並び本数は最低本数です（必要本数が少なくても\n上端・下端とも並び本数以上）。超える場合は2段・3段筋。\n空欄の行は使用しません。表に該当しない梁幅は\n鉄筋の間隔（鉄筋材料）から求めた本数です。")));
    left->addStretch(1);
    cols->addLayout(left);
    cols->addSpacing(20);

    auto* right = new QVBoxLayout();
    auto* h2 = new QLabel(QStringLiteral("符号の作成"), this);
    h2->setFont(bold);
    right->addWidget(h2);
    auto* kr = new QHBoxLayout();
    kr->addWidget(new QLabel(QStringLiteral("同じ断面（梁幅・梁成）ごとの符号の種類数"), this));
    kinds_ = new FreeSpin(this);
    kinds_->setRange(1, 20);
    kinds_->setAlignment(Qt::AlignRight);
    // A negative stored value is raised to 1 here, and the range set above caps a large one at 20.
    kinds_->setValue(std::max(1, whole_or(s, "kinds", 1)));
    kr->addWidget(kinds_);
    kr->addStretch(1);
    right->addLayout(kr);
    auto* kn = grey(this, QStringLiteral("1：最も厳しい検定比の配筋で、全て同一符号・同一配筋\n2以上：鋼材量の増加が最小となるよう自動で符号分け・配筋"));
    kn->setContentsMargins(12, 0, 0, 0);
    right->addWidget(kn);
    auto* pr = new QHBoxLayout();
    pr->addWidget(new QLabel(QStringLiteral("符号の頭文字  一般梁"), this));
    prefix_ = new QLineEdit(QString::fromStdString(s.value("prefix", std::string("FB"))), this);
    prefix_->setFixedWidth(prefix_->fontMetrics().averageCharWidth() * 6 + 12);
    pr->addWidget(prefix_);
    pr->addWidget(new QLabel(QStringLiteral("片持梁"), this));
    prefix_cant_ = new QLineEdit(QString::fromStdString(s.value("prefix_cant", std::string("FCB"))), this);
    prefix_cant_->setFixedWidth(prefix_cant_->fontMetrics().averageCharWidth() * 6 + 12);
    pr->addWidget(prefix_cant_);
    pr->addStretch(1);
    right->addLayout(pr);
    auto* sr = new QHBoxLayout();
    sr->addWidget(new QLabel(QStringLiteral("開始番号"), this));
    start_ = new FreeSpin(this);
    // The range must come before the value: a QSpinBox starts with 0 to 99, so a first number of
    // 150 set earlier would be cut to 99.
    start_->setRange(0, 999);
    start_->setAlignment(Qt::AlignRight);
    start_->setValue(std::max(1, whole_or(s, "start", 1)));
    sr->addWidget(start_);
    sr->addStretch(1);
    right->addLayout(sr);
    right->addSpacing(12);
    auto* h3 = new QLabel(QStringLiteral("対象"), this);
    h3->setFont(bold);
    right->addWidget(h3);
    this_ = new QRadioButton(QStringLiteral("表示中の検討データ"), this);
    all_ = new QRadioButton(QStringLiteral("すべての検討データ（同じ断面は検討データをまたいで符号をまとめる）"), this);
    (s.value("target", std::string("this")) == "all" ? all_ : this_)->setChecked(true);
    right->addWidget(this_);
    right->addWidget(all_);
    right->addWidget(grey(this, QStringLiteral("※ 主筋・スタラップは基本入力の「鉄筋径の初期値」を使用します。\n※ 一般梁の端部は左右同じ配筋、片持梁は固定端・中央・先端の配筋です。\n※ スタラップの間隔は基本入力の最大～最小（25mm 刻み）で決めます。\n※ 実行すると対象の梁の配筋と符号を書き換えます（「元に戻す」で取り消し）。")));
    result_ = new QLabel(this);
    // Marks come from data, so plain text keeps QLabel from reading one that contains tags as
    // markup.
    result_->setTextFormat(Qt::PlainText);
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    right->addWidget(result_);
    right->addStretch(1);
    cols->addLayout(right, 1);

    outer->addSpacing(12);
    auto* bottom = new QHBoxLayout();
    // Makes a bottom-row button that calls the given member function inside `guarded`. With
    // auto-default off, Enter in a text field does not press a button, which in a QDialog could
    // otherwise start a run.
    auto button = [&](const QString& text, void (AutoRebarDialog::*f)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, TITLE, [&] { (this->*f)(); }); });
        bottom->addWidget(b);
        return b;
    };
    button(QStringLiteral("自動配筋を実行"), &AutoRebarDialog::run);
    undo_btn_ = button(QStringLiteral("元に戻す"), &AutoRebarDialog::undo);
    // Nothing can be undone until a run has succeeded.
    undo_btn_->setEnabled(false);
    bottom->addStretch(1);
    button(QStringLiteral("OK"), &AutoRebarDialog::ok);
    button(QStringLiteral("キャンセル"), &AutoRebarDialog::cancel);
    outer->addLayout(bottom);
    // The dialog follows its size hint, so it grows when a run fills the result label and cannot
    // be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Changes no member, so a failed read leaves the dialog and the stored setting as they were.
// Checks go from the table to the mark numbers and stop at the first failure.
ojson AutoRebarDialog::read_inputs() const {
    std::vector<std::pair<double, int>> rows;
    for (const auto& [we, ne] : rows_) {
        const QString wt = we->text().trimmed(), nt = ne->text().trimmed();
        // Only a row with both fields blank is skipped; a half-filled one goes on to the checks
        // below.
        if (wt.isEmpty() && nt.isEmpty()) continue;
        auto w = parse_number(wt);
        auto n = parse_number(nt);
        // The limit of 1e9 on the count is tested before truncation, so the later cast to int
        // cannot overflow.
        if (!w || !n || *w <= 0 || std::fabs(*n) > 1e9) throw InputError(MSG_ROWS);
        const long long k = trunc_to_int(*n);
        // Tested after truncation, so a count of 0.5 becomes 0 and is refused.
        if (k < 1) throw InputError(MSG_ROWS);
        rows.emplace_back(*w, int(k));
    }
    // The table is returned by rising width whatever order it was typed in; equal widths are both
    // kept, in field order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The text is read instead of value(), because FreeSpin replaces unreadable text by its
    // current number and would hide the mistake.
    auto kinds = parse_int(kinds_->text().trimmed());
    auto start = parse_int(start_->text().trimmed());
    // The upper limits keep both numbers within int for the casts below.
    if (!kinds || !start || *kinds < 1 || *start < 0 || *kinds > 1000000 || *start > 1000000000) throw InputError(MSG_MARKS);
    ojson s = ojson::object();
    s["rows"] = ojson::array();
    for (const auto& [w, n] : rows) {
        // Widths keep their float form (a whole width reads back as written, 250.0 as 250.0).
        s["rows"].push_back(ojson::array({w == std::floor(w) && std::fabs(w) < 1e15 ? ojson(trunc_to_int(w)) : ojson(w), n}));
    }
    s["kinds"] = int(*kinds);
    s["prefix"] = prefix_->text().trimmed().toStdString();
    s["prefix_cant"] = prefix_cant_->text().trimmed().toStdString();
    s["start"] = int(*start);
    s["target"] = all_->isChecked() ? "all" : "this";
    return s;
}

// Works in the order read, confirm, run, store. Bad input, a refusal or an exception from the hook
// returns before any member changes, so an earlier run's undo data and result text survive.
void AutoRebarDialog::run() {
    ojson s;
    try {
        s = read_inputs();
    } catch (const InputError& e) {
        prompter().error(this, TITLE, e.message());
        return;
    }
    const bool all = s["target"] == "all";
    const QString target = all ? QStringLiteral("すべての検討データ") : QStringLiteral("表示中の検討データ");
    if (!prompter().ask_yes_no(this, TITLE,
                               target + QStringLiteral("の梁の配筋と符号を自動で設定します。\n現在の配筋・符号は上書きされます。よろしいですか？")))
        return;
    std::pair<ojson, Undo> out;
    try {
        out = hooks_.run(s, all);
    } catch (const std::exception& e) {
        // Input errors, a missing key or a failed division: the cases are left as they were.
        prompter().error(this, TITLE,
                         QStringLiteral("自動配筋できませんでした（入力を確認してください）。\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Stored before the messages below, so a run that ends in a warning is kept and can still be
    // undone.
    undo_data_ = out.second;
    changed = true;
    setting = s;
    undo_btn_->setEnabled(true);
    const ojson& res = out.first;
    const ojson groups = res.contains("groups") && res["groups"].is_array() ? res["groups"] : ojson::array();
    QStringList lines{QStringLiteral("符号 %1 種類を作成しました。").arg(groups.size())};
    // A missing or non-numeric field shows as 0, so an incomplete group still gets its line.
    auto num = [](const ojson& gr, const char* k) {
        return gr.contains(k) && gr[k].is_number() ? g(gr[k].get<double>()) : QStringLiteral("0");
    };
    // At most 12 groups are listed while the heading gives the full count: 15 groups give 12 lines
    // and then the ellipsis.
    for (size_t i = 0; i < groups.size() && i < 12; ++i) {
        const ojson& gr = groups[i];
        lines << QStringLiteral("  %1：%2x%3  %4本  並び%5本  ST.%6-@%7")
                     .arg(QString::fromStdString(gr.value("mark", std::string())), num(gr, "B"), num(gr, "D"),
                          num(gr, "n"), num(gr, "m"), num(gr, "nst"), num(gr, "sp"));
    }
    if (groups.size() > 12) lines << QStringLiteral("  …");
    result_->setText(lines.join("\n"));
    result_->setStyleSheet(QStringLiteral("color:#1a4fb4;"));
    QStringList shorts;
    // The list is accepted under either key, with "short" taken first when both are present.
    const char* key = res.contains("short") ? "short" : "short_";
    if (res.contains(key) && res[key].is_array())
        for (const ojson& t : res[key])
            if (t.is_string()) shorts << QString::fromStdString(t.get<std::string>());
    if (!shorts.isEmpty())
        prompter().warning(this, TITLE,
                           QStringLiteral("3段筋（または最小間隔）でも検定比を満足しない梁があります。\n断面・鉄筋径を見直してください。\n\n") +
                               shorts.mid(0, 15).join("\n"));
}

// The hook runs before the data is dropped, so if it throws, the undo stays available. `changed`
// and `setting` keep what the run gave them.
void AutoRebarDialog::undo() {
    if (!undo_data_) return;
    hooks_.undo(*undo_data_);
    undo_data_.reset();
    undo_btn_->setEnabled(false);
    result_->setText(QStringLiteral("自動配筋を元に戻しました。"));
    result_->setStyleSheet(QStringLiteral("color:#1a4fb4;"));
}

void AutoRebarDialog::ok() {
    try {
        // Reads the fields again, so edits made after a run are included; on an error the dialog
        // stays open.
        setting = read_inputs();
    } catch (const InputError& e) {
        prompter().error(this, TITLE, e.message());
        return;
    }
    accept();
}

// Clears the setting but does not take back a run: its arrangement stays, and `changed` still
// tells the caller of it.
void AutoRebarDialog::cancel() {
    setting.reset();
    // The qualified call is needed, since a plain reject() would reach the override below and call
    // cancel again without end.
    QDialog::reject();
}

// Qt calls this for Escape and the window's close button, so both drop the setting just as the
// cancel button does.
void AutoRebarDialog::reject() { cancel(); }

}  // namespace torvi::beam_app
