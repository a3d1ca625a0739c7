/*
 * Builds and runs a modal dialog that edits the grade and pitch of a list of bar diameters. The
 * constructor normalises the given table and creates one line of widgets per row, and fill() puts
 * values into them both at the start and on a reset. OK runs accept_entries(), which checks the
 * pitches, stores the new table in result_ and closes the dialog; cancelling leaves result_ empty.
 * The reset and OK actions run inside guarded().
 */
#include "common/rebar_table_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dialog_buttons.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/tool_window.h"
#include "core/numbers.h"

namespace torvi {

using rebar_table::Row;

namespace {

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* grey_label(const QString& text, QWidget* parent) {
    auto* l = plain_label(text, parent);
    l->setStyleSheet(QStringLiteral("color: #666;"));
    return l;
}

// Width of a run of zeros in the widget's font, so entry widths follow the font size instead of
// being fixed in pixels.
int char_width(const QWidget* w, int chars) {
    return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

// The bold font of the tool window that owns `w`, when it has one.
std::optional<QFont> bold_font_of(QWidget* w) {
    // The search starts at w itself and climbs through its parents; a null w ends it at once.
    for (; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<ToolWindow*>(w)) return tw->font_bold();
    return std::nullopt;
}

}  // namespace

std::vector<std::string> RebarTableDialog::default_grades() {
    return {rebar_table::GRADES.begin(), rebar_table::GRADES.end()};
}

// Goes through JSON so that a typed table gets the same normalising as one read from a file.
RebarTableDialog::RebarTableDialog(QWidget* master, const rebar_table::Table& table, std::vector<std::string> dias,
                                   rebar_table::PitchDefault pitch_default, const QString& pitch_note,
                                   std::vector<std::string> grades, const QString& title, bool show_note,
                                   bool show_grade)
    : RebarTableDialog(master, rebar_table::to_json(table), std::move(dias), std::move(pitch_default), pitch_note,
                       std::move(grades), title, show_note, show_grade) {}

// pitch_default is kept as a member because restore_defaults() calls it again later; grades is
// needed just to fill the combo boxes here.
RebarTableDialog::RebarTableDialog(QWidget* master, const ojson& table, std::vector<std::string> dias,
                                   rebar_table::PitchDefault pitch_default, const QString& pitch_note,
                                   std::vector<std::string> grades, const QString& title, bool show_note,
                                   bool show_grade)
    : QDialog(master), dias_(std::move(dias)), pitch_default_(std::move(pitch_default)), title_(title) {
    setWindowTitle(title_);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    auto* frame = new QFrame(this);
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(6);

    const int columns = show_grade ? 4 : 3;  // 径, [種別], 鉄筋間隔 entry, mm
    auto* heading = plain_label(show_grade ? QStringLiteral("異形鉄筋の種別・鉄筋間隔")
                                           : QStringLiteral("異形鉄筋の鉄筋間隔"),
                                frame);
    if (auto f = bold_font_of(master)) heading->setFont(*f);
    grid->addWidget(heading, 0, 0, 1, columns, Qt::AlignLeft);

    int col = 0;
    grid->addWidget(plain_label(QStringLiteral("径"), frame), 1, col++, Qt::AlignLeft | Qt::AlignBottom);
    if (show_grade)
        grid->addWidget(plain_label(QStringLiteral("種別"), frame), 1, col++, Qt::AlignLeft | Qt::AlignBottom);
    // Spans two columns, the entry and its "mm" label.
    grid->addWidget(plain_label(QStringLiteral("鉄筋間隔"), frame), 1, col, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowMinimumHeight(1, QFontMetrics(font()).height() + 6);  // 6 px above the headings

    // The widgets are built from the normalised rows, not from the raw table, so the row count and
    // the row order come from here.
    const rebar_table::Table shown = rebar_table::normalize(table, dias_, pitch_default_);
    // Sized once before the loop, so the reference w taken in each pass stays valid. The widget
    // pointers are not owned: their Qt parent deletes them.
    rows_.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        // Grid row 0 holds the heading and row 1 the column titles, so table row 0 goes to grid
        // row 2.
        const int line = int(i) + 2;
        RowWidgets& w = rows_[i];
        w.shown = shown[i];
        col = 0;
        grid->addWidget(plain_label(QString::fromStdString(shown[i].dia), frame), line, col++, Qt::AlignLeft);
        // Without the grade column w.grade stays null, which fill() and accept_entries() test for.
        if (show_grade) {
            w.grade = new QComboBox(frame);
            w.grade->setEditable(false);
            for (const auto& g : grades) w.grade->addItem(QString::fromStdString(g));
            w.grade->setMinimumContentsLength(7);
            w.grade->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            grid->addWidget(w.grade, line, col++);
        }
        w.pitch = new QLineEdit(frame);
        w.pitch->setAlignment(Qt::AlignRight);
        w.pitch->setFixedWidth(char_width(this, 6) + 10);
        grid->addWidget(w.pitch, line, col++);
        grid->addWidget(grey_label(QStringLiteral("mm"), frame), line, col, Qt::AlignLeft);
        fill(w, shown[i].grade, shown[i].pitch);
    }
    // First free grid row: with three diameters the bars use rows 2 to 4, the note goes to 5 and
    // the buttons to 6, or to 5 when there is no note.
    int line = int(shown.size()) + 2;
    grid->setColumnStretch(columns - 1, 1);  // the wide note leaves the bar columns at their own width

    if (show_note) {
        QString text = show_grade ? QStringLiteral("全検討データの鉄筋に、径に応じた種別・鉄筋間隔を一律に適用します。\n"
                                                   "（短期の許容応力度は種別の規格降伏点、長期は RC規準の値）")
                                  : QStringLiteral("全検討データの鉄筋に、径に応じた鉄筋間隔を一律に適用します。");
        if (!pitch_note.isEmpty()) text += QLatin1Char('\n') + pitch_note;
        note_ = grey_label(text, frame);
        note_->setWordWrap(true);
        note_->setFixedWidth(380);
        note_->setAlignment(Qt::AlignLeft);
        grid->addWidget(note_, line++, 0, 1, columns, Qt::AlignLeft);
    }

    const DialogButtons row = reset_ok_cancel_row(frame);
    QHBoxLayout* buttons = row.row;
    reset_ = row.reset;
    ok_ = row.ok;
    cancel_ = row.cancel;
    grid->addLayout(buttons, line, 0, 1, columns);

    connect(reset_, &QPushButton::clicked, this, [this] { guarded(this, title_, [this] { restore_defaults(); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { guarded(this, title_, [this] { accept_entries(); }); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // First placement, before the dialog is shown; showEvent() places it again by the same offset.
    if (master) move(master->window()->frameGeometry().topLeft() + QPoint(120, 60));
}

QComboBox* RebarTableDialog::grade_box(int row) const {
    return row >= 0 && row < row_count() ? rows_[size_t(row)].grade : nullptr;
}

QLineEdit* RebarTableDialog::pitch_entry(int row) const {
    return row >= 0 && row < row_count() ? rows_[size_t(row)].pitch : nullptr;
}

void RebarTableDialog::showEvent(QShowEvent* e) {
    // The move is queued with a zero timer, so it runs from the event loop after this show event
    // has been handled. The timer has this dialog as its context and is dropped if the dialog is
    // destroyed first.
    QDialog::showEvent(e);
    // Placed explicitly: 120 px right of and 60 px below the tool window's top-left corner.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        QTimer::singleShot(0, this, [this, owner] { screen::move_within_area(this, owner->frameGeometry().topLeft() + QPoint(120, 60)); });
}

// Sets the widgets of one row and remembers the pitch both as a number and as the text shown,
// which accept_entries() compares with the entry.
void RebarTableDialog::fill(RowWidgets& w, const std::string& grade, double pitch) {
    if (w.grade) {
        const QString g = QString::fromStdString(grade);
        int i = w.grade->findText(g);
        if (i < 0) {
            // A grade from an older file that the list does not offer is shown as it is.
            w.grade->addItem(g);
            i = w.grade->count() - 1;
        }
        w.grade->setCurrentIndex(i);
    }
    // Keeps the full value beside its text, since fmt_g may show fewer digits than the number has.
    w.pitch_value = pitch;
    w.pitch_text = QString::fromStdString(fmt_g(pitch));
    w.pitch->setText(w.pitch_text);
}

// Changes the entries but not result_, so a reset followed by cancel has no effect for the caller.
void RebarTableDialog::restore_defaults() {
    for (auto& w : rows_) {
        fill(w, rebar_table::default_grade(w.shown.dia), pitch_default_(w.shown.dia));
        // With no combo box accept_entries() takes the grade from shown, so the reset must reach
        // it here too.
        w.shown.grade = rebar_table::default_grade(w.shown.dia);
    }
}

// Collects the rows into a local table first; one bad pitch ends the method with the dialog still
// open and result_ untouched.
void RebarTableDialog::accept_entries() {
    rebar_table::Table out;
    out.reserve(rows_.size());
    for (const auto& w : rows_) {
        const QString text = w.pitch->text();
        // An entry whose text is unchanged gives back the stored number, so rounding in the
        // display does not alter a pitch the user left alone. Edited text is parsed.
        auto p = text == w.pitch_text ? std::optional<double>(w.pitch_value) : parse_number(text);
        // Written as !(p > 0) so that a NaN is refused along with zero and negative numbers.
        if (!p || !(*p > 0)) {
            prompter().error(this, title_,
                             QString::fromStdString(w.shown.dia) + QStringLiteral(" の鉄筋間隔は正の数値で入力してください。"));
            return;
        }
        const std::string grade = w.grade ? w.grade->currentText().toStdString() : w.shown.grade;
        out.push_back({w.shown.dia, grade, *p});
    }
    // Set before accept(), so the result is ready when the caller's exec() returns.
    result_ = std::move(out);
    accept();
}

}  // namespace torvi
