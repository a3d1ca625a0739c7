/*
 * Modal dialog that edits one beam load: shape, parameters, side flags, description and, when a
 * load table is given, a code that sets w. The constructor builds the widgets and ends by
 * selecting the starting shape. select_shape shows the rows that the shape needs and calls
 * apply_table_choice, which settles the w and description entries and calls refresh_preview, so
 * these parts stay in step. refresh_preview stores the parameters that paint_preview draws later.
 * confirm reads the entries afresh and sets result_ only when they are readable.
 */
#include "tools/beam/load_dialog.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/tool_window.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_draw.h"
#include "tools/beam/beam_loads.h"

namespace torvi::beam {

namespace {

// The order is that of the rows on screen. A parameter named by a shape must be listed here,
// because read_params fetches its row with at(), which throws for an unknown key.
const char* const PARAM_KEYS[] = {"A", "B", "C", "D", "P", "P1", "P2", "P3", "n", "w"};
const QString ERROR_TITLE = QStringLiteral("小梁の設計");
const QString NOT_A_NUMBER = QStringLiteral("数値を入力してください");
const QString DIRECT = QStringLiteral("直接入力");

// Keyed by shape; a shape without an entry gets an empty hint. The word 片持梁 in these texts is what
// hint() replaces with the caller's own word.
const std::map<std::string, const char*> HINT = {
    {"P1P2", "P1 は左端から A、P2 は P1 から B、P3 は P2 から C の位置（P2・P3 は不要なら空欄）"},
    {"part", "左端から A の位置から長さ B の区間。負担幅は C→D に直線変化"},
    {"tri", "左端から A の位置で負担幅 B（頂点）"},
    {"tripart", "A の位置から立ち上がり、B 進んで負担幅 D、さらに C で 0"},
    {"trap45", "45°分布。負担幅の上限 A（スラブ短辺の1/2 等）"},
    {"trap", "左端 A 区間で 0→C、右端 B 区間で D→0、中間は C→D"},
    {"dual_half", "L/2 で区切った各区画に 45°分布（上限 A）"},
    {"dual_a", "左端から A で区切った各区画に 45°分布（上限 B）"},
    {"tri_third", "L/3 で区切った各区画に 45°分布（上限 A）"},
    {"dual_ab", "左端から A、さらに B で区切った各区画に 45°分布（上限 C）"},
    {"lin", "負担幅が左端 A から右端 B へ直線変化"},
    {"uni", "負担幅 A の等分布（w×A kN/m）"},
    {"tri45", "45°三角形分布（負担幅は最大 L/2）"},
    {"C_uni", "片持梁：負担幅 A の等分布（w×A kN/m）"},
    {"C_tip", "片持梁：先端に集中荷重 P"},
    {"C_Pa", "片持梁：固定端から A の位置に集中荷重 P"},
    {"C_45", "片持梁：固定端から45°で立ち上がる分布（負担幅の上限 A）"},
};

// The shortest form of a number: 1.8, 2, 0.35.
QString short_number(double v) {
    std::string t = float_text(v);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return QString::fromStdString(t);
}

// A parameter value as its entry shows it: numbers in the shortest form, texts as they are,
// absent or null empty.
QString entry_text(const ojson& prm, const char* key) {
    if (!prm.is_object()) return {};
    auto it = prm.find(key);
    if (it == prm.end() || it->is_null()) return {};
    if (it->is_number()) return short_number(it->get<double>());
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Booleans become 1 or 0 so that parse_number can read the entry; lists and objects leave it
    // blank.
    if (it->is_boolean()) return it->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

// An unknown shape counts as having no parameters, which hides the rows that are tested with it.
bool shape_has(const std::string& shape, const std::string& key) {
    const ShapeDef* d = find_shape(shape);
    return d && std::find(d->params.begin(), d->params.end(), key) != d->params.end();
}

// A small canvas painted by a callback, with click and double-click callbacks.
class PaintBox : public QWidget {
public:
    std::function<void(QWidget*)> on_paint;
    std::function<void()> on_click, on_double;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // An empty std::function throws when called, so a callback that was not set is skipped
        // here and below.
        if (on_paint) on_paint(this);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && on_click) on_click();
    }
    // Qt sends the first press of a double click as an ordinary press, so on_click has already run
    // by the time on_double does.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && on_double) on_double();
    }
};

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

QString LoadDialog::hint(const std::string& shape, const QString& cant_word) {
    auto it = HINT.find(shape);
    if (it == HINT.end()) return {};
    QString h = QString::fromUtf8(it->second);
    if (!cant_word.isEmpty()) h.replace(QStringLiteral("片持梁"), cant_word);
    return h;
}

LoadDialog::LoadDialog(QWidget* master, const ojson* load, double L, bool cantilever, char fixed, bool weak_option,
                       bool default_both, bool annotate, const QString& cant_word,
                       const std::optional<ojson>& load_table)
    : QDialog(master), L_(L), fixed_(fixed), annotate_(annotate), cant_word_(cant_word) {
    setWindowTitle(QStringLiteral("荷重形の編集"));
    setModal(true);
    // These are the shapes offered as tiles; select_shape ignores a key outside this list.
    keys_ = cantilever ? CANT_KEYS : SHAPE_KEYS;

    // The bold font starts from the dialog's own and gives way to the tool window's when the owner
    // is one and has it.
    font_bold_ = font();
    font_bold_.setBold(true);
    if (master)
        if (auto* tw = dynamic_cast<ToolWindow*>(master->window()))
            if (auto b = tw->font_bold()) font_bold_ = *b;
    font_small_ = font();
    // A font sized in pixels reports a point size of −1, so the reduction by one is made in the
    // unit in use, with a floor of 6 points or 8 pixels.
    if (font_small_.pointSizeF() > 0)
        font_small_.setPointSizeF(std::max(6.0, font_small_.pointSizeF() - 1.0));
    else if (font_small_.pixelSize() > 0)
        font_small_.setPixelSize(std::max(8, font_small_.pixelSize() - 1));

    // The load table as code → w; entries without a code are skipped, a later one wins.
    if (load_table) {
        // Set even for an empty or malformed table: the choice then appears with direct entry as
        // its only item.
        has_table_ = true;
        if (load_table->is_array())
            for (const auto& e : *load_table) {
                if (!e.is_object()) continue;
                auto c = e.find("code");
                if (c == e.end() || c->is_null()) continue;
                // A code stored as a number is taken as its text, so 12 is listed as "12".
                const std::string code = c->is_string() ? c->get<std::string>() : c->dump();
                if (code.empty()) continue;
                double w = 0.0;
                try {
                    w = number_or(e, "w", 0.0, "w");
                } catch (const InputError&) {
                    // An unreadable w counts as 0, so one bad table row does not keep the dialog
                    // from opening.
                    w = 0.0;
                }
                // The list keeps the order of first appearance without repeats: codes A, B, A with
                // 1, 2, 3 list A and B, and A has w = 3.
                if (!table_w_.count(code)) codes_.push_back(code);
                table_w_[code] = w;
            }
    }

    // Named so that ld can refer to it when there is no usable load; it must live as long as ld is
    // read.
    const ojson empty = ojson::object();
    const ojson& ld = load && load->is_object() ? *load : empty;
    const ojson prm = ld.contains("prm") ? ld["prm"] : ojson::object();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);

    // Upper band: preview, parameters, flags and description.
    auto* upper = new QHBoxLayout;
    upper->setSpacing(16);
    root->addLayout(upper);

    auto* left = new QVBoxLayout;
    auto* head = plain_label(QStringLiteral("使用する荷重形"), this);
    head->setFont(font_bold_);
    left->addWidget(head);
    auto* pv = new PaintBox(this);
    pv->setFixedSize(140, 100);
    pv->on_paint = [this](QWidget* w) { paint_preview(w); };
    preview_ = pv;
    left->addWidget(pv);
    name_ = plain_label({}, this);
    name_->setWordWrap(true);
    name_->setMaximumWidth(160);
    left->addWidget(name_);
    left->addStretch();
    upper->addLayout(left);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    int r = 0;
    for (const char* k : PARAM_KEYS) {
        Row row;
        row.label = plain_label(QString::fromLatin1(k), this);
        // The text goes in before textChanged is connected. Otherwise filling the row would run
        // refresh_preview, which uses warn_, a label created further down.
        row.edit = new QLineEdit(entry_text(prm, k), this);
        row.edit->setAlignment(Qt::AlignRight);
        row.edit->setFixedWidth(row.edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9 + 10);
        const std::string key = k;
        const char* unit = key == "w" ? "kN/m2" : key == "n" ? "個" : key[0] == 'P' ? "kN" : "m";
        row.unit = plain_label(QString::fromUtf8(unit), this);
        row.unit->setStyleSheet(QStringLiteral("color: #666666;"));
        grid->addWidget(row.label, r, 0);
        grid->addWidget(row.edit, r, 1);
        grid->addWidget(row.unit, r, 2);
        connect(row.edit, &QLineEdit::textChanged, this, [this] { guarded(this, ERROR_TITLE, [this] { refresh_preview(); }); });
        rows_[key] = row;
        ++r;
    }
    if (has_table_) {
        table_label_ = plain_label(QStringLiteral("荷重表"), this);
        table_ = new QComboBox(this);
        table_->setEditable(false);
        // Direct entry must stay at index 0, since code_in_force takes index 0 as having no code.
        table_->addItem(DIRECT);
        for (const auto& c : codes_) table_->addItem(QString::fromStdString(c));
        table_unit_ = plain_label(QStringLiteral("符号"), this);
        table_unit_->setStyleSheet(QStringLiteral("color: #666666;"));
        grid->addWidget(table_label_, r, 0);
        grid->addWidget(table_, r, 1);
        grid->addWidget(table_unit_, r, 2);
        // Connected after the items are added, because the first item moves the index from −1 to 0
        // and would call apply_table_choice before desc_ exists.
        connect(table_, &QComboBox::currentIndexChanged, this,
                [this] { guarded(this, ERROR_TITLE, [this] { apply_table_choice(); }); });
        ++r;
    }
    grid->setRowStretch(r, 1);
    upper->addLayout(grid);

    auto* right = new QVBoxLayout;
    both_ = new QCheckBox(QStringLiteral("部材の両側に荷重がある"), this);
    // The caller's default applies to a new load only; an existing load without the flag counts as
    // one-sided.
    both_->setChecked(load ? flag_or(ld, "both", false) : default_both);
    right->addWidget(both_);
    // Without this option weak_ must stay null; confirm tests it before reading the box.
    if (weak_option) {
        weak_ = new QCheckBox(QStringLiteral("弱軸側に荷重がある"), this);
        weak_->setChecked(flag_or(ld, "weak", false));
        right->addWidget(weak_);
    }
    right->addWidget(plain_label(QStringLiteral("荷重形の説明"), this));
    desc_ = new QLineEdit(QString::fromStdString(text_or(ld, "desc", "")), this);
    desc_->setFixedWidth(desc_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24 + 10);
    right->addWidget(desc_);
    hint_ = plain_label({}, this);
    hint_->setWordWrap(true);
    hint_->setFixedWidth(260);
    hint_->setStyleSheet(QStringLiteral("color: #666666;"));
    right->addWidget(hint_);
    warn_ = plain_label({}, this);
    warn_->setWordWrap(true);
    warn_->setFixedWidth(260);
    warn_->setStyleSheet(QStringLiteral("color: #d00000;"));
    right->addWidget(warn_);
    right->addStretch();
    upper->addLayout(right);
    upper->addStretch();

    // Legend of the offered shapes, four tiles to a row.
    auto* lhead = plain_label(QStringLiteral("荷重形の一覧   クリックで選択（ダブルクリックで確定）"), this);
    lhead->setFont(font_bold_);
    root->addWidget(lhead);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("legend"));
    frame->setStyleSheet(QStringLiteral("QFrame#legend { background: #ffffff; border: 1px solid #999999; }"));
    legend_ = frame;
    auto* tiles = new QGridLayout(frame);
    tiles->setContentsMargins(4, 4, 4, 4);
    tiles->setSpacing(2);
    const int tile_h = annotate_ ? 100 : 78;
    for (size_t i = 0; i < keys_.size(); ++i) {
        // A copy that the lambdas below capture by value, since they run long after this loop has
        // ended.
        const std::string key = keys_[i];
        auto* t = new PaintBox(frame);
        t->setFixedSize(150, tile_h);
        t->setCursor(Qt::PointingHandCursor);
        t->on_paint = [this, key](QWidget* w) { paint_tile(w, key); };
        t->on_click = [this, key] { guarded(this, ERROR_TITLE, [&] { select_shape(key); }); };
        t->on_double = [this, key] {
            guarded(this, ERROR_TITLE, [&] {
                // Selecting first makes sure that confirm reads the parameters of the tile that
                // was double-clicked.
                select_shape(key);
                confirm();
            });
        };
        // Tile 5, the sixth, lands in row 1, column 1.
        tiles->addWidget(t, static_cast<int>(i / 4), static_cast<int>(i % 4));
        tiles_[key] = t;
    }
    root->addWidget(frame, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("完了"), this);
    cancel_ = new QPushButton(QStringLiteral("中止"), this);
    // Keeps Enter in one of the entries from pressing either button and closing the dialog halfway
    // through typing.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    root->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { guarded(this, ERROR_TITLE, [this] { confirm(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Clearing the result lets the caller tell a cancelled dialog from a confirmed one.
        result_.reset();
        reject();
    });

    // Starting state: the load's code when the table has it, the hand-typed description.
    const std::string ltab = text_or(ld, "ltab", "");
    bool came_with_code = false;
    if (table_ && !ltab.empty() && table_w_.count(ltab)) {
        // Signals are held back so that apply_table_choice does not run before the shape,
        // hand_desc_ and the read-only state are set.
        const QSignalBlocker block(table_);
        table_->setCurrentText(QString::fromStdString(ltab));
        came_with_code = true;
    }
    // With a code, the remembered hand text starts empty, so a later change to direct entry clears
    // the code from the description.
    hand_desc_ = came_with_code ? QString() : desc_->text();
    // A description that came with a code is the code, not typed by hand.
    desc_->setReadOnly(came_with_code);

    const std::string shape = text_or(ld, "shape", "");
    // A missing shape, or one not offered for this kind of beam, falls back to the first tile. The
    // call also fills the name, the hint, the rows and the preview for the first time.
    select_shape(std::find(keys_.begin(), keys_.end(), shape) != keys_.end() ? shape : keys_.front());
}

void LoadDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Near the tool window: the top-left corner of its inner area plus (60, 40).
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        QTimer::singleShot(0, this, [this, owner] {
            // Runs from a zero timer, once the show event has been handled. With the dialog as the
            // timer's context, the move is dropped if the dialog is destroyed first.
            screen::move_within_area(this, owner->mapToGlobal(QPoint(60, 40)));
            raise();
            activateWindow();
        });
}

QLineEdit* LoadDialog::entry(const std::string& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : it->second.edit;
}

bool LoadDialog::row_shown(const std::string& key) const {
    auto it = rows_.find(key);
    // isHidden reports what setVisible asked for, so the answer is right even before the dialog
    // itself is on screen; isVisible would be false then.
    return it != rows_.end() && !it->second.edit->isHidden();
}

bool LoadDialog::table_row_shown() const { return table_ && !table_->isHidden(); }

QWidget* LoadDialog::tile(const std::string& key) const {
    auto it = tiles_.find(key);
    return it == tiles_.end() ? nullptr : it->second;
}

void LoadDialog::select_shape(const std::string& key) {
    // A shape that is not offered leaves the present selection and rows as they are.
    if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) return;
    selected_ = key;
    // All tiles are repainted because both the old and the new selection change their frame.
    for (auto& [k, t] : tiles_) t->update();
    const bool with_w = shape_has(key, "w");
    if (table_) {
        table_label_->setVisible(with_w);
        table_->setVisible(with_w);
        table_unit_->setVisible(with_w);
    }
    // Hidden rows keep their text, so values typed for one shape reappear when the user returns to
    // it or picks another with the same parameter.
    for (auto& [k, row] : rows_) {
        const bool shown = shape_has(key, k);
        row.label->setVisible(shown);
        row.edit->setVisible(shown);
        row.unit->setVisible(shown);
        // A blank n would be read as 0 loads, so it starts at 1 when its row is shown.
        if (shown && k == "n" && row.edit->text().isEmpty()) row.edit->setText(QStringLiteral("1"));
    }
    name_->setText(QString::fromStdString(shape_name(key)));
    hint_->setText(hint(key, cant_word_));
    // Comes last because the code's effect depends on selected_, and because it refreshes the
    // preview for the new shape.
    apply_table_choice();
}

std::optional<std::string> LoadDialog::code_in_force() const {
    // A shape without w puts the code out of force but leaves the combo box alone, so the code
    // applies again when a shape with w is chosen.
    if (!table_ || table_->currentIndex() <= 0 || !shape_has(selected_, "w")) return std::nullopt;
    const std::string code = table_->currentText().toStdString();
    if (!table_w_.count(code)) return std::nullopt;
    return code;
}

void LoadDialog::apply_table_choice() {
    QLineEdit* w = rows_.at("w").edit;
    if (const auto code = code_in_force()) {
        // The description is remembered only on the way from hand entry to a code. When one code
        // follows another the entry is already read-only, and saving it would replace the user's
        // text with the first code.
        if (!desc_->isReadOnly()) hand_desc_ = desc_->text();
        w->setText(short_number(table_w_.at(*code)));
        w->setReadOnly(true);
        desc_->setText(QString::fromStdString(*code));
        desc_->setReadOnly(true);
    } else {
        // w keeps the table's value as a starting point for typing.
        w->setReadOnly(false);
        // Read-only means that a code was shown, so the remembered text returns. In plain hand
        // entry this is skipped, or each refresh would undo what was typed.
        if (desc_->isReadOnly()) desc_->setText(hand_desc_);
        desc_->setReadOnly(false);
    }
    // Read-only entries look greyed.
    for (QLineEdit* e : {w, desc_})
        e->setStyleSheet(e->isReadOnly() ? QStringLiteral("QLineEdit { background: #eeeeee; color: #666666; }")
                                         : QString());
    refresh_preview();
}

std::optional<ojson> LoadDialog::read_params() const {
    // Reads the parameters of the selected shape alone; text left in hidden rows is neither
    // checked nor saved.
    ojson prm = ojson::object();
    const ShapeDef* def = find_shape(selected_);
    if (!def) return prm;
    for (const auto& k : def->params) {
        const QString t = rows_.at(k).edit->text();
        if (t.trimmed().isEmpty()) {
            // A blank entry counts as 0, not as an error.
            prm[k] = 0.0;
            continue;
        }
        const auto v = parse_number(t);
        // One unreadable entry rejects the whole set, so callers do not see a partly filled
        // object.
        if (!v) return std::nullopt;
        prm[k] = *v;
    }
    return prm;
}

void LoadDialog::refresh_preview() {
    const auto prm = read_params();
    if (!prm) {
        // preview_prm_ still holds the last readable values; this flag keeps paint_preview from
        // drawing them beside the error text.
        preview_ok_ = false;
        warn_->setText(NOT_A_NUMBER);
    } else {
        preview_ok_ = true;
        preview_prm_ = *prm;
        QStringList lines;
        // These warnings are advice: confirm does not look at them and accepts the load.
        for (const auto& w : load_warnings(selected_, params_of(*prm, false), L_))
            lines << QString::fromStdString(w);
        warn_->setText(lines.join(QLatin1Char('\n')));
    }
    preview_->update();
}

void LoadDialog::paint_preview(QWidget* w) {
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    p.setPen(QColor("#999999"));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to keep the right and bottom edges inside.
    p.drawRect(w->rect().adjusted(0, 0, -1, -1));
    if (!preview_ok_) return;
    // The figure spans x = 12 to 130 with its base at y = 80, which fits the fixed canvas of 140
    // by 100.
    draw_shape(p, selected_, preview_prm_, L_, 12, 80, 118, 60, fixed_);
}

void LoadDialog::paint_tile(QWidget* w, const std::string& key) {
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    // Unselected tiles get a white frame of the same width, invisible against the background.
    QPen frame(key == selected_ ? QColor("#1a4fb4") : QColor(Qt::white), 2);
    frame.setJoinStyle(Qt::MiterJoin);
    p.setPen(frame);
    // Inset by one pixel so that the two-pixel pen is not cut off at the widget's edge.
    p.drawRect(QRectF(w->rect()).adjusted(1, 1, -1, -1));
    const bool cant = std::find(CANT_KEYS.begin(), CANT_KEYS.end(), key) != CANT_KEYS.end();
    // Tiles show sample spans and sample parameters, so they do not change while the user types;
    // cantilever shapes have a sample span of their own.
    const double L = cant ? DEMO_L_CANT : DEMO_L;
    const ojson prm = demo_prm(key);
    const double y0 = annotate_ ? 58 : 52;
    draw_shape(p, key, prm, L, 16, y0, 122, 36);
    if (annotate_) annotate_shape(p, key, prm, L, 16, y0, 122, 36, font_small_);
    p.setFont(font_small_);
    p.setPen(Qt::black);
    const QString name = QString::fromStdString(shape_name(key));
    const QFontMetricsF fm(font_small_);
    const double cy = annotate_ ? w->height() - 9 : 68;
    // Centred on x = 75, half the tile's width of 150. drawText takes the baseline, so half the
    // height is subtracted from cy and the ascent added to centre the name vertically.
    p.drawText(QPointF(75 - fm.horizontalAdvance(name) / 2, cy - fm.height() / 2 + fm.ascent()), name);
}

bool LoadDialog::confirm() {
    // The entries are read again, because preview_prm_ may hold values from before an unreadable
    // edit.
    const auto prm = read_params();
    if (!prm) {
        prompter().error(this, ERROR_TITLE, NOT_A_NUMBER + QStringLiteral("。"));
        // The dialog stays open with result_ untouched, so the user can correct the entry.
        return false;
    }
    ojson res = ojson::object();
    res["shape"] = selected_;
    res["prm"] = *prm;
    res["both"] = both_->isChecked();
    res["desc"] = desc_->text().toStdString();
    // The code is saved only while it is in force, and weak only when ticked; otherwise the keys
    // are absent, which the constructor reads as no code and as false.
    if (const auto code = code_in_force()) res["ltab"] = *code;
    if (weak_ && weak_->isChecked()) res["weak"] = true;
    // Stored before accept(), which closes the dialog and tells its listeners, so the result is
    // ready when they ask for it.
    result_ = std::move(res);
    accept();
    return true;
}

}  // namespace torvi::beam
