/*
 * Lays out a case window with its inputs on the left and its results on the right, and ties each
 * input widget to a text key. register_var stores a getter and a setter per key and connects the
 * widget's change signal to _changed, which marks the case as edited and schedules a
 * recalculation. Values written by the program go through the same setters under _loading, so they
 * do not count as edits. Derived windows supply the content through the virtual steps.
 */
#include "tools/frame/tool_frame.h"

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/screen.h"

namespace torvi {

ToolFrame::ToolFrame(QWidget* parent) : CaseWindow(parent) {}

ToolFrame::~ToolFrame() = default;

void ToolFrame::_setup_fonts() {
    CaseWindow::_setup_fonts();
    // A size of 0 or less means that no big size is set, and the bold font takes its place. The
    // base class runs first because its fonts are used here.
    if (settings.FONT_BIG_PT > 0) font_big_.setPointSizeF(settings.FONT_BIG_PT);
    else font_big_ = font_bold_;
    font_mono_ = QFont(screen::mono_family(), 10);
    screen::set_list_row_height(21);
}

void ToolFrame::_build_body() {
    body = new QWidget(central);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(8, 0, 8, 8);
    auto* input = new QWidget(body);
    auto* results = new QWidget(body);
    row->addWidget(input);
    row->addWidget(results, 1);
    _build_input_area(input);
    _build_result_area(results);
    static_cast<QVBoxLayout*>(central->layout())->addWidget(body, 1);
}

void ToolFrame::_build_input_area(QWidget*) {}
void ToolFrame::_build_result_area(QWidget*) {}

void ToolFrame::register_var(const QString& key, QWidget* widget) {
    Var var;
    var.widget = widget;
    auto changed = [this, key] { _changed(key); };
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        var.get = [e] { return e->text(); };
        var.set = [e](const QString& t) {
            // Setting equal text again would move the cursor to the end while the user is typing.
            if (e->text() != t) e->setText(t);
        };
        connect(e, &QLineEdit::textChanged, this, changed);
    } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
        var.get = [c] { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        var.set = [c](const QString& t) { c->setChecked(t == QLatin1String("1") || t == QLatin1String("true")); };
        connect(c, &QCheckBox::toggled, this, changed);
    } else if (auto* b = qobject_cast<QComboBox*>(widget)) {
        var.get = [b] { return b->currentText(); };
        var.set = [b](const QString& t) {
            if (b->isEditable()) {
                b->setEditText(t);
                return;
            }
            int i = b->findText(t);
            if (i < 0 && !t.isEmpty()) {
                // A stored value the list lacks (older files) is shown as an extra item.
                b->addItem(t);
                i = b->count() - 1;
            }
            // An empty text that the list lacks leaves the index at -1, so the box shows no
            // selection instead of gaining a blank entry.
            b->setCurrentIndex(i);
        };
        if (b->isEditable()) connect(b, &QComboBox::editTextChanged, this, changed);
        else connect(b, &QComboBox::currentTextChanged, this, changed);
    } else {
        throw std::logic_error("an input is an entry, a check box or a combo box");
    }
    widget->setObjectName(QStringLiteral("var:") + key);
    v[key] = var;
}

QString ToolFrame::var_text(const QString& key) const {
    auto it = v.find(key);
    return it == v.end() ? QString() : it->second.get();
}

void ToolFrame::show_var(const QString& key, const QString& text) {
    auto it = v.find(key);
    if (it == v.end()) return;
    LoadingGuard loading(_loading);
    it->second.set(text);
}

void ToolFrame::_changed(const QString& key) {
    if (_loading) return;
    guarded(this, app_name(), [&] {
        // A derived window can refuse an edit by returning false; the case then stays unmarked and
        // nothing is recalculated.
        if (!_take_edit(key)) return;
        dirty_ = true;
        _update_title();
        _schedule_recalc();
    });
}

bool ToolFrame::_take_edit(const QString&) { return true; }

void ToolFrame::_load_case_body() {
    {
        // The inner block ends the guard before recalc, so only the filling of the inputs is
        // exempt from edit handling.
        LoadingGuard loading(_loading);
        _fill_inputs();
    }
    _restore_unread();
    _refresh_case_list();
    recalc();
}

}  // namespace torvi
