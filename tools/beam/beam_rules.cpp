/*
 * Edits beam cases held as JSON and compares spans that carry the same mark. Resizing a case and
 * re-tying its loads change the JSON in place, while axis filling and the mark check only read it.
 * The mark check turns each span into a map of display texts, groups the spans by mark, picks the
 * commonest map of a group as its base and lists where each member departs from it. Two spans that
 * are left-right mirror images count as equal, so maps are brought to one orientation before they
 * are counted.
 */
#include "tools/beam/beam_rules.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_section.h"

namespace torvi::beam_rules {

using namespace beam;

// ---- case rules ------------------------------------------------------------------------

QString next_axis(const QString& name) {
    // The ASCII test matters because isDigit also accepts other digits such as full-width ones,
    // which the carry loop below could not handle: it wraps only at '9'.
    int k = name.size();
    while (k > 0 && name[k - 1].isDigit() && name[k - 1].unicode() < 128) --k;
    if (k == name.size()) return {};
    const QString digits = name.mid(k);
    // Long digit runs are added as text, so no width of number overflows.
    QString inc = digits;
    // Adds one from the right with a carry: "09" turns its 9 into 0 and its 0 into 1, giving "10".
    // With "99" the carry runs off the front, i ends at -1, and a leading 1 makes "100".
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

// A stored entry that is not a string becomes an empty name but keeps its place. Stored names
// beyond n + 1 are returned too, so callers may rely on at least n + 1 entries, not exactly that
// many. Once the last name has no trailing digits, the names appended after it are empty.
QStringList filled_axes(const ojson& c, int n) {
    QStringList axes;
    if (c.contains("axes") && c["axes"].is_array())
        for (const ojson& a : c["axes"]) axes << (a.is_string() ? QString::fromStdString(a.get<std::string>()) : QString());
    while (axes.size() < n + 1) axes << (axes.isEmpty() ? QString() : next_axis(axes.back()));
    return axes;
}

// Without an existing span there is nothing to copy from, so a missing, non-array or empty span
// list is left alone. Otherwise n is clamped, and a request for 0 keeps one span.
void resize_spans(ojson& c, int n) {
    ojson& spans = c["spans"];
    if (!spans.is_array() || spans.empty()) return;
    n = std::clamp(n, 1, MAX_SPANS);
    while (int(spans.size()) > n) spans.erase(spans.size() - 1);
    while (int(spans.size()) < n) {
        // A copy, not a reference: push_back below may move the array's elements. As it is taken
        // anew on each pass, each added span follows the one just added.
        const ojson last = spans.back();
        // Sizes that are missing or not numeric fall back to the given default instead of
        // throwing.
        auto num = [&](const char* k, double d) { return last.contains(k) && last[k].is_number() ? last[k].get<double>() : d; };
        ojson s = new_span(num("L", 7.2), num("B", 550), num("D", 900), num("phi", 1.0));
        s["load_mode"] = "same";
        s["add_top"] = num("add_top", 0.0);
        s["add_bot"] = num("add_bot", 0.0);
        for (const char* k : {"top", "bot", "st"})
            if (last.contains(k)) s[k] = last[k];
        spans.push_back(s);
    }
    // Uses the clamped n, so names has an entry for each index the loop below reads. Only missing
    // places are filled; stored entries are not rewritten.
    const QStringList names = filled_axes(c, n);
    ojson& axes = c["axes"];
    if (!axes.is_array()) axes = ojson::array();
    while (int(axes.size()) < n + 1) axes.push_back(names[axes.size()].toStdString());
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
                // The lookup below uses the new code, so floor_loads must already list the load
                // under its new name, or the tie is dropped.
                if (rename && code == rename->first) code = rename->second;
                const ojson* entry = nullptr;
                if (floor_loads.is_array())
                    for (const ojson& e : floor_loads)
                        if (e.is_object() && e.contains("code") && e["code"].is_string() && e["code"].get<std::string>() == code) {
                            entry = &e;
                            break;
                        }
                // A found entry replaces only w and the description, leaving other parameters in
                // prm. Without one, just the tie goes: the load keeps its last w and description
                // as an ordinary load. A table that is not an array therefore unties every load
                // with a text code.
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
// Numbers are formatted and texts taken as they stand; a missing value or another type reads as
// "0".
QString gnum(const ojson& o, const char* k) {
    if (o.contains(k) && o[k].is_number()) return qfmt_g(o[k].get<double>());
    if (o.contains(k) && o[k].is_string()) return QString::fromStdString(o[k].get<std::string>());
    return QStringLiteral("0");
}
// The control character holds the place of the left ends; replacing directly would turn both ends
// into the same word.
QString swap_ends(QString t) {
    t.replace(QStringLiteral("左端"), QStringLiteral("\x01"));
    t.replace(QStringLiteral("右端"), QStringLiteral("左端"));
    t.replace(QStringLiteral("\x01"), QStringLiteral("右端"));
    return t;
}
}  // namespace

// The keys built here must match MARK_ITEMS exactly, since mirror and diff_items read them with
// at(), which throws on a missing key. Missing bars and stirrups get zero texts, so each item is
// present. An s outside the spans throws.
Signature mark_signature(const ojson& c, int s) {
    const ojson& sp = c["spans"].at(size_t(s));
    Signature sig;
    sig[MARK_ITEMS[0]] = gnum(sp, "B") + "x" + gnum(sp, "D");
    sig[MARK_ITEMS[1]] = gnum(c, "dt_top") + QStringLiteral("／") + gnum(c, "dt_bot");
    const std::string main = main_bar(c, s);
    const std::string st = st_bar(c, s);
    for (int p = 0; p < 3; ++p) {
        for (int side = 0; side < 2; ++side) {
            const char* key = side == 0 ? "top" : "bot";
            ojson counts = ojson::array({0, 0, 0});
            if (sp.contains(key) && sp[key].is_array() && p < int(sp[key].size())) counts = sp[key][size_t(p)];
            sig[(side == 0 ? QStringLiteral("上端筋 ") : QStringLiteral("下端筋 ")) + POS[p]] = QString::fromStdString(bar_label(lay3(counts), main));
        }
        QString stt = QStringLiteral("0-") + QString::fromStdString(st) + "@0";
        if (sp.contains("st") && sp["st"].is_array() && p < int(sp["st"].size()) && sp["st"][size_t(p)].is_array() &&
            sp["st"][size_t(p)].size() >= 2) {
            const ojson& pr = sp["st"][size_t(p)];
            auto n = [&](const ojson& v) { return v.is_number() ? qfmt_g(v.get<double>()) : QStringLiteral("0"); };
            // With st_bar giving D13, a pair [2, 200] reads "2-D13@200".
            stt = n(pr[0]) + "-" + QString::fromStdString(st) + "@" + n(pr[1]);
        }
        sig[QStringLiteral("ST ") + POS[p]] = stt;
    }
    return sig;
}

Signature mirror(const Signature& sig) {
    Signature m = sig;
    for (const QString& item : MARK_ITEMS) {
        // Each pair is swapped once, from its left item. Items without ends, the section and dt,
        // stay as copied, and mirroring twice gives back the original.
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

// Each target must be a valid index into cases. Spans are gathered by mark first, then each group
// gets its base, its member rows and its header.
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
            const QString mark = QString::fromStdString(text_or(c["spans"][size_t(si)], "mark", "")).trimmed();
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
    // Stable, so marks with equal keys stay in the order they were met. The unmarked group is
    // added after sorting to keep it last.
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
        // Each group has at least one member, so counts is not empty. It no longer grows from
        // here, which keeps the base pointer valid.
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
            // Spans without a mark have nothing to agree with, so their differences stay empty and
            // they never count as bad.
            if (named) {
                const QStringList d1 = diff_items(m.sig, *base);
                const QStringList d2 = diff_items(mirror(m.sig), *base);
                // The base is in normalised orientation but the member is not, so both
                // orientations are tried and the one with fewer differences wins, as-is on a tie.
                // Differences found in the mirror name the flipped ends; swap_ends turns them back
                // to the ends of the span as drawn in its case.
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
            // Zero-based case and span indices, such as "0:2" for the third span of the first
            // case.
            row.id = QStringLiteral("%1:%2").arg(m.ci).arg(m.si);
            row.values = {QString(),
                          QString::fromStdString(text_or(c, "title", "")),
                          QString::fromStdString(span_name(c, m.si)),
                          s.at(MARK_ITEMS[0]),
                          s.at(MARK_ITEMS[1]),
                          three(QStringLiteral("上端筋 ")),
                          three(QStringLiteral("下端筋 ")),
                          three(QStringLiteral("ST ")),
                          d.join(QStringLiteral("、"))};
            row.ng = !d.isEmpty();
            if (row.ng) {
                bad = true;
                // Counts differing spans, not groups.
                ++rep.nbad;
            }
            gr.members.push_back(row);
        }
        gr.header.grp = true;
        gr.header.ng = bad;
        const QString state = bad ? QStringLiteral("不一致あり")
                              : named && members.size() > 1 ? QStringLiteral("一致")
                                                             : QString();
        // Nine values, matching the columns of the member rows. A lone span or the unmarked group
        // gets an empty state, as nothing was compared.
        gr.header.values = {gr.mark, QStringLiteral("%1本").arg(members.size()), "", "", "", "", "", "", state};
        rep.groups.push_back(gr);
    }
    return rep;
}

}  // namespace torvi::beam_rules
