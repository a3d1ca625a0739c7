// The load table and mark consistency panels of the RC beam window, the notices beside the info
// line, and the case rules they rest on (axes, span count, load ties, mark signatures).
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"

namespace torvi::beam_app {

using screen::px;

// ---- case rules ------------------------------------------------------------------------

QString next_axis(const QString& name) {
    int k = name.size();
    while (k > 0 && name[k - 1].isDigit() && name[k - 1].unicode() < 128) --k;
    if (k == name.size()) return {};
    const QString digits = name.mid(k);
    // Long digit runs are added as text, so no width of number overflows.
    QString inc = digits;
    int i = inc.size() - 1;
    while (i >= 0) {
        if (inc[i] == '9') {
            inc[i] = '0';
            --i;
        } else {
            inc[i] = QChar(inc[i].unicode() + 1);
            break;
        }
    }
    if (i < 0) inc.prepend('1');
    return name.left(k) + inc;
}

QStringList filled_axes(const ojson& c, int n) {
    QStringList axes;
    if (c.contains("axes") && c["axes"].is_array())
        for (const ojson& a : c["axes"]) axes << (a.is_string() ? QString::fromStdString(a.get<std::string>()) : QString());
    while (axes.size() < n + 1) axes << (axes.isEmpty() ? QString() : next_axis(axes.back()));
    return axes;
}

void resize_spans(ojson& c, int n) {
    ojson& spans = c["spans"];
    if (!spans.is_array() || spans.empty()) return;
    n = std::clamp(n, 1, MAX_SPANS);
    while (int(spans.size()) > n) spans.erase(spans.size() - 1);
    while (int(spans.size()) < n) {
        const ojson last = spans.back();
        auto num = [&](const char* k, double d) { return last.contains(k) && last[k].is_number() ? last[k].get<double>() : d; };
        ojson s = beam::new_span(num("L", 7.2), num("B", 550), num("D", 900), num("phi", 1.0));
        s["load_mode"] = "same";
        s["add_top"] = num("add_top", 0.0);
        s["add_bot"] = num("add_bot", 0.0);
        for (const char* k : {"top", "bot", "st"})
            if (last.contains(k)) s[k] = last[k];
        spans.push_back(s);
    }
}

void sync_ltab(std::vector<ojson>& cases, const ojson& floor_loads,
               const std::optional<std::pair<std::string, std::string>>& rename) {
    for (ojson& c : cases) {
        if (!c.contains("spans") || !c["spans"].is_array()) continue;
        for (ojson& s : c["spans"]) {
            if (!s.is_object() || !s.contains("loads") || !s["loads"].is_array()) continue;
            for (ojson& ld : s["loads"]) {
                if (!ld.is_object() || !ld.contains("ltab") || !ld["ltab"].is_string()) continue;
                std::string code = ld["ltab"].get<std::string>();
                if (rename && code == rename->first) code = rename->second;
                const ojson* entry = nullptr;
                if (floor_loads.is_array())
                    for (const ojson& e : floor_loads)
                        if (e.is_object() && e.contains("code") && e["code"].is_string() && e["code"].get<std::string>() == code) {
                            entry = &e;
                            break;
                        }
                if (entry) {
                    ld["ltab"] = code;
                    if (!ld.contains("prm") || !ld["prm"].is_object()) ld["prm"] = ojson::object();
                    ld["prm"]["w"] = (*entry)["w"];
                    ld["desc"] = code;
                } else {
                    ld.erase("ltab");
                }
            }
        }
    }
}

// ---- mark signatures -------------------------------------------------------------------

const QStringList MARK_ITEMS{QStringLiteral("断面"),        QStringLiteral("dt"),          QStringLiteral("上端筋 左端"),
                             QStringLiteral("上端筋 中央"), QStringLiteral("上端筋 右端"), QStringLiteral("下端筋 左端"),
                             QStringLiteral("下端筋 中央"), QStringLiteral("下端筋 右端"), QStringLiteral("ST 左端"),
                             QStringLiteral("ST 中央"),     QStringLiteral("ST 右端")};

namespace {
const QStringList POS{QStringLiteral("左端"), QStringLiteral("中央"), QStringLiteral("右端")};
QString gnum(const ojson& o, const char* k) {
    if (o.contains(k) && o[k].is_number()) return g(o[k].get<double>());
    if (o.contains(k) && o[k].is_string()) return QString::fromStdString(o[k].get<std::string>());
    return QStringLiteral("0");
}
QString swap_ends(QString t) {
    t.replace(QStringLiteral("左端"), QStringLiteral("\x01"));
    t.replace(QStringLiteral("右端"), QStringLiteral("左端"));
    t.replace(QStringLiteral("\x01"), QStringLiteral("右端"));
    return t;
}
}  // namespace

Signature mark_signature(const ojson& c, int s) {
    const ojson& sp = c["spans"].at(size_t(s));
    Signature sig;
    sig[MARK_ITEMS[0]] = gnum(sp, "B") + "x" + gnum(sp, "D");
    sig[MARK_ITEMS[1]] = gnum(c, "dt_top") + QStringLiteral("／") + gnum(c, "dt_bot");
    const std::string main = beam::main_bar(c, s);
    const std::string st = beam::st_bar(c, s);
    for (int p = 0; p < 3; ++p) {
        for (int side = 0; side < 2; ++side) {
            const char* key = side == 0 ? "top" : "bot";
            ojson counts = ojson::array({0, 0, 0});
            if (sp.contains(key) && sp[key].is_array() && p < int(sp[key].size())) counts = sp[key][size_t(p)];
            sig[(side == 0 ? QStringLiteral("上端筋 ") : QStringLiteral("下端筋 ")) + POS[p]] = QString::fromStdString(beam::bar_label(beam::lay3(counts), main));
        }
        QString stt = QStringLiteral("0-") + QString::fromStdString(st) + "@0";
        if (sp.contains("st") && sp["st"].is_array() && p < int(sp["st"].size()) && sp["st"][size_t(p)].is_array() &&
            sp["st"][size_t(p)].size() >= 2) {
            const ojson& pr = sp["st"][size_t(p)];
            auto n = [&](const ojson& v) { return v.is_number() ? g(v.get<double>()) : QStringLiteral("0"); };
            stt = n(pr[0]) + "-" + QString::fromStdString(st) + "@" + n(pr[1]);
        }
        sig[QStringLiteral("ST ") + POS[p]] = stt;
    }
    return sig;
}

Signature mirror(const Signature& sig) {
    Signature m = sig;
    for (const QString& item : MARK_ITEMS) {
        if (!item.endsWith(QStringLiteral("左端"))) continue;
        const QString r = item.left(item.size() - 2) + QStringLiteral("右端");
        m[item] = sig.at(r);
        m[r] = sig.at(item);
    }
    return m;
}

namespace {
// Of a signature and its mirror, the one whose right end is the smaller text at the first of
// ST, 上端筋, 下端筋 whose two ends differ.
Signature normalised(const Signature& sig) {
    for (const QString& base : {QStringLiteral("ST "), QStringLiteral("上端筋 "), QStringLiteral("下端筋 ")}) {
        const QString l = sig.at(base + QStringLiteral("左端")), r = sig.at(base + QStringLiteral("右端"));
        if (l == r) continue;
        const Signature m = mirror(sig);
        return m.at(base + QStringLiteral("右端")) < r ? m : sig;
    }
    return sig;
}
QStringList diff_items(const Signature& a, const Signature& b) {
    QStringList out;
    for (const QString& item : MARK_ITEMS)
        if (a.at(item) != b.at(item)) out << item;
    return out;
}
}  // namespace

MarkReport mark_report(const std::vector<ojson>& cases, const std::vector<int>& targets) {
    struct Member {
        int ci, si;
        Signature sig;
    };
    std::vector<std::pair<QString, std::vector<Member>>> groups;
    std::vector<Member> unmarked;
    for (int ci : targets) {
        const ojson& c = cases[size_t(ci)];
        const int n = c.contains("spans") && c["spans"].is_array() ? int(c["spans"].size()) : 0;
        for (int si = 0; si < n; ++si) {
            const QString mark = QString::fromStdString(beam::text_or(c["spans"][size_t(si)], "mark", "")).trimmed();
            Member m{ci, si, mark_signature(c, si)};
            if (mark.isEmpty()) {
                unmarked.push_back(m);
                continue;
            }
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& gr) { return gr.first == mark; });
            if (it == groups.end()) groups.push_back({mark, {m}});
            else it->second.push_back(m);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return natural_key(a.first) < natural_key(b.first); });
    if (!unmarked.empty()) groups.push_back({QString(), unmarked});

    MarkReport rep;
    for (const auto& [mark, members] : groups) {
        MarkGroup gr;
        const bool named = !mark.isEmpty();
        gr.mark = named ? mark : QStringLiteral("（符号なし）");
        // The base: the most frequent normalised signature, the first met on a tie.
        std::vector<std::pair<Signature, int>> counts;
        for (const Member& m : members) {
            const Signature ns = normalised(m.sig);
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == ns; });
            if (it == counts.end()) counts.push_back({ns, 1});
            else ++it->second;
        }
        const Signature* base = &counts.front().first;
        int best = counts.front().second;
        for (const auto& e : counts)
            if (e.second > best) {
                best = e.second;
                base = &e.first;
            }
        bool bad = false;
        for (const Member& m : members) {
            QStringList d;
            if (named) {
                const QStringList d1 = diff_items(m.sig, *base);
                const QStringList d2 = diff_items(mirror(m.sig), *base);
                if (d1.size() <= d2.size()) d = d1;
                else
                    for (const QString& it : d2) d << swap_ends(it);
            }
            const ojson& c = cases[size_t(m.ci)];
            const Signature& s = m.sig;
            auto three = [&](const QString& b) {
                return QStringList{s.at(b + POS[0]), s.at(b + POS[1]), s.at(b + POS[2])}.join(QStringLiteral(" ／ "));
            };
            MarkRow row;
            row.id = QStringLiteral("%1:%2").arg(m.ci).arg(m.si);
            row.values = {QString(),
                          QString::fromStdString(beam::text_or(c, "title", "")),
                          qspan_name(c, m.si),
                          s.at(MARK_ITEMS[0]),
                          s.at(MARK_ITEMS[1]),
                          three(QStringLiteral("上端筋 ")),
                          three(QStringLiteral("下端筋 ")),
                          three(QStringLiteral("ST ")),
                          d.join(QStringLiteral("、"))};
            row.ng = !d.isEmpty();
            if (row.ng) {
                bad = true;
                ++rep.nbad;
            }
            gr.members.push_back(row);
        }
        gr.header.grp = true;
        gr.header.ng = bad;
        const QString state = bad ? QStringLiteral("不一致あり")
                              : named && members.size() > 1 ? QStringLiteral("一致")
                                                             : QString();
        gr.header.values = {gr.mark, QStringLiteral("%1本").arg(members.size()), "", "", "", "", "", "", state};
        rep.groups.push_back(gr);
    }
    return rep;
}

// ---- load table panel ------------------------------------------------------------------

void BeamApp::_build_floor_tab() {
    if (!floor_loads.is_array()) floor_loads = ojson::array();
    _floor_win = screen::panel_window(this, QStringLiteral("荷重表 - ") + APP_TITLE,
                                      [this] { guarded(this, APP_TITLE, [&] { refresh_floor(); }); }, QStringLiteral("430x400"));
    auto* hold = _floor_win->holder();
    auto* v = new QVBoxLayout();
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* t = new QLabel(QStringLiteral("荷重表"), hold);
    t->setFont(font_bold_);
    v->addWidget(t);
    auto* h = new QHBoxLayout();
    v->addLayout(h, 1);
    tv_floor = new QTreeWidget(hold);
    tv_floor->setRootIsDecorated(false);
    tv_floor->setColumnCount(2);
    tv_floor->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("荷重 (kN/m2)")});
    tv_floor->setColumnWidth(0, px(91));
    tv_floor->setColumnWidth(1, px(117));
    tv_floor->header()->setStretchLastSection(false);
    tv_floor->setSelectionMode(QAbstractItemView::SingleSelection);
    tv_floor->setFixedWidth(px(91) + px(117) + 24);
    tv_floor->setMinimumHeight(tv_floor->fontMetrics().height() * 14);
    connect(tv_floor, &QTreeWidget::itemSelectionChanged, this, [this] { guarded(this, APP_TITLE, [&] { _floor_pick(); }); });
    h->addWidget(tv_floor);
    auto* r = new QVBoxLayout();
    h->addLayout(r);
    auto* g1 = new QHBoxLayout();
    g1->addWidget(new QLabel(QStringLiteral("符号"), hold));
    v_floor_code = new QLineEdit(hold);
    v_floor_code->setFixedWidth(v_floor_code->fontMetrics().averageCharWidth() * 12 + 12);
    g1->addWidget(v_floor_code);
    g1->addStretch(1);
    r->addLayout(g1);
    auto* g2 = new QHBoxLayout();
    g2->addWidget(new QLabel(QStringLiteral("荷重"), hold));
    v_floor_w = new QLineEdit(hold);
    v_floor_w->setAlignment(Qt::AlignRight);
    v_floor_w->setFixedWidth(v_floor_w->fontMetrics().averageCharWidth() * 8 + 12);
    g2->addWidget(v_floor_w);
    g2->addWidget(new QLabel("kN/m2", hold));
    g2->addStretch(1);
    r->addLayout(g2);
    auto button = [&](QLayout* lay, const QString& text, const QString& mode, int chars) {
        auto* b = new QPushButton(text, hold);
        b->setObjectName("floor_" + mode);
        b->setMinimumWidth(b->fontMetrics().averageCharWidth() * chars + 12);
        connect(b, &QPushButton::clicked, this, [this, mode] { guarded(this, APP_TITLE, [&] { edit_floor(mode); }); });
        lay->addWidget(b);
    };
    auto* b1 = new QHBoxLayout();
    button(b1, QStringLiteral("追加"), "add", 6);
    button(b1, QStringLiteral("変更"), "set", 6);
    button(b1, QStringLiteral("削除"), "del", 6);
    r->addLayout(b1);
    auto* b2 = new QHBoxLayout();
    button(b2, QStringLiteral("▲ 上へ"), "up", 8);
    button(b2, QStringLiteral("▼ 下へ"), "down", 8);
    r->addLayout(b2);
    auto* note = new QLabel(QStringLiteral("※ 荷重表はデータファイルに保存します\n　（全検討データ共通）。\n※ 荷重形の編集で符号を選ぶと、w に\n　登録値を使用します（変更すると反映）。"),
                            hold);
    note->setFont(font_small_);
    note->setStyleSheet(QStringLiteral("color:#666;"));
    r->addWidget(note);
    r->addStretch(1);
}

void BeamApp::refresh_floor(std::optional<int> sel) {
    refresh([&] {
        if (!tv_floor) return;
        std::optional<QSignalBlocker> block(tv_floor);
        tv_floor->clear();
        for (int i = 0; i < int(floor_loads.size()); ++i) {
            const ojson& e = floor_loads[size_t(i)];
            auto* it = new QTreeWidgetItem(tv_floor);
            it->setData(0, Qt::UserRole, i);
            it->setText(0, QString::fromStdString(beam::text_or(e, "code", "")));
            it->setText(1, qfmt_fixed(e.contains("w") && e["w"].is_number() ? e["w"].get<double>() : 0.0, 2) + "  ");
            it->setTextAlignment(0, Qt::AlignCenter);
            it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        block.reset();
        if (sel && *sel >= 0 && *sel < tv_floor->topLevelItemCount()) {
            // Selecting the row fills the two entries, as a click on it does.
            QTreeWidgetItem* it = tv_floor->topLevelItem(*sel);
            tv_floor->setCurrentItem(it);
            it->setSelected(true);
            tv_floor->scrollToItem(it);
        }
    });
}

void BeamApp::_floor_pick() {
    QList<QTreeWidgetItem*> s = tv_floor->selectedItems();
    if (s.isEmpty()) return;
    const int i = s.front()->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= int(floor_loads.size())) return;
    const ojson& e = floor_loads[size_t(i)];
    v_floor_code->setText(QString::fromStdString(beam::text_or(e, "code", "")));
    v_floor_w->setText(g(e.contains("w") && e["w"].is_number() ? e["w"].get<double>() : 0.0));
}

void BeamApp::edit_floor(const QString& mode) {
    const QString T = QStringLiteral("荷重表");
    QWidget* owner = _floor_win ? static_cast<QWidget*>(_floor_win.data()) : this;
    std::optional<int> sel;
    QList<QTreeWidgetItem*> s = tv_floor->selectedItems();
    if (!s.isEmpty()) sel = s.front()->data(0, Qt::UserRole).toInt();
    std::optional<std::pair<std::string, std::string>> rename;
    std::optional<int> new_sel;
    if (mode == "add" || mode == "set") {
        const QString code = v_floor_code->text().trimmed();
        auto w = parse_number(v_floor_w->text());
        if (!w) {
            prompter().error(owner, T, QStringLiteral("荷重は数値で入力してください。"));
            return;
        }
        if (code.isEmpty()) {
            prompter().error(owner, T, QStringLiteral("符号を入力してください。"));
            return;
        }
        if (mode == "set" && !sel) {
            prompter().info(owner, T, QStringLiteral("変更する行を選択してください。"));
            return;
        }
        for (int i = 0; i < int(floor_loads.size()); ++i) {
            if (mode == "set" && sel && i == *sel) continue;
            if (beam::text_or(floor_loads[size_t(i)], "code", "") == code.toStdString()) {
                prompter().error(owner, T, QStringLiteral("符号「%1」は登録済みです。").arg(code));
                return;
            }
        }
        ojson e = ojson::object();
        e["code"] = code.toStdString();
        e["w"] = *w;
        if (mode == "add") {
            floor_loads.push_back(e);
            new_sel = int(floor_loads.size()) - 1;
        } else {
            rename = std::make_pair(beam::text_or(floor_loads[size_t(*sel)], "code", ""), code.toStdString());
            floor_loads[size_t(*sel)] = e;
            new_sel = sel;
        }
    } else {
        if (!sel || *sel < 0 || *sel >= int(floor_loads.size())) {
            prompter().info(owner, T, QStringLiteral("行を選択してください。"));
            return;
        }
        const int i = *sel;
        if (mode == "del") {
            floor_loads.erase(size_t(i));
            if (!floor_loads.empty()) new_sel = std::min(i, int(floor_loads.size()) - 1);
        } else {
            const int j = mode == "up" ? i - 1 : i + 1;
            if (j < 0 || j >= int(floor_loads.size())) return;
            std::swap(floor_loads[size_t(i)], floor_loads[size_t(j)]);
            new_sel = j;
        }
    }
    _sync_ltab(rename);
    dirty_ = true;
    _update_title();
    refresh_floor(new_sel);
    load_case();
}

void BeamApp::_sync_ltab(const std::optional<std::pair<std::string, std::string>>& rename) {
    sync_ltab(cases, floor_loads, rename);
}

// ---- mark consistency panel ------------------------------------------------------------

void BeamApp::_build_mark_tab() {
    _build_floor_tab();
    _mark_win = screen::panel_window(this, QStringLiteral("整合確認 - ") + APP_NAME,
                                     [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    auto* hold = _mark_win->holder();
    auto* v = new QVBoxLayout();
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* h = new QHBoxLayout();
    auto* t = new QLabel(QStringLiteral("符号と断面の一覧"), hold);
    t->setFont(font_bold_);
    h->addWidget(t);
    cb_mark_all = new QCheckBox(QStringLiteral("すべての検討データを対象にする"), hold);
    cb_mark_all->setChecked(true);
    connect(cb_mark_all, &QCheckBox::toggled, this, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    h->addWidget(cb_mark_all);
    h->addStretch(1);
    lbl_mark_sum = new QLabel(hold);
    h->addWidget(lbl_mark_sum);
    v->addLayout(h);
    tv_mark = new QTreeWidget(hold);
    tv_mark->setRootIsDecorated(false);
    tv_mark->setColumnCount(9);
    tv_mark->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("検討"), QStringLiteral("位置"), "B x D",
                              QStringLiteral("dt（上／下）"), QStringLiteral("上端筋（左端／中央／右端）"),
                              QStringLiteral("下端筋（左端／中央／右端）"), QStringLiteral("ST（左端／中央／右端）"),
                              QStringLiteral("不一致箇所")});
    const int widths[] = {60, 60, 80, 75, 85, 190, 190, 220, 170};
    for (int c = 0; c < 9; ++c) tv_mark->setColumnWidth(c, px(widths[c]));
    tv_mark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    screen::tag_configure(tv_mark, "ng", QColor(), QColor(FG_NG));
    screen::tag_configure(tv_mark, "grp", QColor("#f0f3f8"));
    screen::make_sortable(tv_mark, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    connect(tv_mark, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { guarded(this, APP_TITLE, [&] { _on_mark_dclick(it); }); });
    v->addWidget(tv_mark, 1);
    auto* note = new QLabel(
        QStringLiteral("同じ符号で断面・dt・配筋が異なる梁を赤字で表示します（左右の端部を入れ替えると一致する場合は同一とみなします）。ダブルクリックでその梁の計算結果へ移動します。"),
        hold);
    note->setWordWrap(true);
    note->setMaximumWidth(px(800));
    note->setStyleSheet(QStringLiteral("color:#666;"));
    v->addWidget(note);
}

void BeamApp::refresh_marks() {
    refresh([this] { _refresh_marks_body(); });
}

void BeamApp::_refresh_marks_body() {
    if (!_mark_win || !screen::shown(_mark_win.data()) || !tv_mark) return;
    std::vector<int> targets;
    if (cb_mark_all->isChecked())
        for (int i = 0; i < int(cases.size()); ++i) targets.push_back(i);
    else
        targets.push_back(idx_);
    const MarkReport rep = mark_report(cases, targets);
    std::vector<screen::ListGroup> groups;
    for (const MarkGroup& gr : rep.groups) {
        screen::ListGroup lg;
        lg.mark = gr.mark;
        lg.values = gr.header.values;
        lg.tags = gr.header.ng ? QStringList{"grp", "ng"} : QStringList{"grp"};
        for (const MarkRow& m : gr.members) lg.rows.push_back({m.id, m.values, m.ng ? QStringList{"ng"} : QStringList{}});
        groups.push_back(lg);
    }
    for (int c = 0; c < 9; ++c)
        if (QTreeWidgetItem* hi = tv_mark->headerItem()) hi->setTextAlignment(c, c == 8 ? Qt::AlignLeft : Qt::AlignCenter);
    screen::insert_groups(tv_mark, groups);
    for (int r = 0; r < tv_mark->topLevelItemCount(); ++r)
        for (int c = 0; c < 8; ++c) tv_mark->topLevelItem(r)->setTextAlignment(c, Qt::AlignCenter);
    if (rep.nbad > 0) {
        lbl_mark_sum->setText(QStringLiteral("不一致 %1 本").arg(rep.nbad));
        lbl_mark_sum->setStyleSheet(QStringLiteral("color:%1;").arg(FG_NG));
    } else {
        lbl_mark_sum->setText(QStringLiteral("不一致なし"));
        lbl_mark_sum->setStyleSheet(QStringLiteral("color:%1;").arg(FG_OK));
    }
}

void BeamApp::_on_mark_dclick(QTreeWidgetItem* item) {
    if (!item) return;
    const QString id = item->data(0, Qt::UserRole).toString();
    if (!id.contains(':')) return;
    const int ci = id.section(':', 0, 0).toInt();
    const int si = id.section(':', 1, 1).toInt();
    if (ci < 0 || ci >= int(cases.size())) return;
    if (ci != idx_) {
        idx_ = ci;
        cur = si;
        load_case();
    }
    select_span(si);
    nb->setCurrentIndex(2);
    raise();
    activateWindow();
}

// ---- notices and info ------------------------------------------------------------------

std::vector<std::pair<QString, QString>> BeamApp::_extra_notices() { return {}; }

QStringList BeamApp::_missing_marks() {
    QStringList out;
    for (int i = 0; i < nspans(); ++i)
        if (QString::fromStdString(beam::text_or(case_()["spans"][size_t(i)], "mark", "")).trimmed().isEmpty())
            out << qspan_name(case_(), i);
    return out;
}

void BeamApp::_refresh_markwarn() {
    if (!lbl_markwarn) return;
    QStringList parts;
    for (const auto& n : _extra_notices()) parts << n.first;
    const QStringList miss = _missing_marks();
    if (!miss.isEmpty()) {
        QString names = miss.mid(0, 4).join(QStringLiteral("、"));
        if (miss.size() > 4) names += QStringLiteral("…");
        parts << QStringLiteral("符号の入力が無い梁 %1本（%2）").arg(miss.size()).arg(names);
    }
    lbl_markwarn->setText(parts.join(QStringLiteral("　")));
}

QString BeamApp::_info_text(const QStringList& info) {
    QString t = info.isEmpty() ? QStringLiteral("すべての検討項目を満足しています。") : info.join("\n");
    for (const auto& n : _extra_notices()) t += "\n\n" + n.second;
    const QStringList miss = _missing_marks();
    if (!miss.isEmpty()) t += QStringLiteral("\n\n符号の入力が無い梁：") + miss.join(QStringLiteral("、"));
    return t;
}

void BeamApp::show_info() {
    if (!result.is_object()) return;
    QStringList info;
    for (const ojson& l : result["info"]) info << QString::fromStdString(l.get<std::string>());
    prompter().info(this, APP_TITLE, _info_text(info));
}

}  // namespace torvi::beam_app
