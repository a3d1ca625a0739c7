/*
 * Groups the end joints of all spans by section, builds the list rows from them, and plans, writes
 * and undoes batch edits of the joints. Calculation results are matched to their cases by index,
 * and the resulting groups feed both the rows and the edits. An edit passes from selected
 * positions to a list of changes, and only then into the cases. Positions are plain case and span
 * indexes, so groups must be rebuilt once the case list changes. The standard table edits work on
 * copies, which the caller has to store.
 */
#include "tools/sbeam/joint_rules.h"

#include <algorithm>
#include <cmath>

#include "common/conditions/judge.h"
#include "core/numbers.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::sbeam_joints {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Gives null when the case is not an object or "spans" is missing or not an array, so callers need
// a single test. The overload below does the same for writing.
const ojson* spans_of(const ojson& c) {
    if (!c.is_object()) return nullptr;
    auto it = c.find("spans");
    return it != c.end() && it->is_array() ? &*it : nullptr;
}

ojson* spans_of(ojson& c) {
    if (!c.is_object()) return nullptr;
    auto it = c.find("spans");
    return it != c.end() && it->is_array() ? &*it : nullptr;
}

// A stored count as a whole number (truncated toward zero); none when it is not a finite number.
std::optional<int> stored_int(const ojson& v) {
    if (v.is_number() && !v.is_boolean()) {
        const double d = v.get<double>();
        if (finite(d) && std::fabs(d) < 1e6) return int(std::trunc(d));
        return std::nullopt;
    }
    // Cases may hold the count as text, so "3" is read like 3 and "3.7" gives 3. The size limit
    // keeps the conversion to int in range.
    if (v.is_string()) {
        auto d = parse_number(q(v.get<std::string>()));
        if (d && std::fabs(*d) < 1e6) return int(std::trunc(*d));
    }
    return std::nullopt;
}

// A count of an imported entry: a JSON number only, as the table file stores them.
std::optional<int> entry_count(const ojson& v) {
    // Stricter than stored_int: a count written as text is refused here.
    if (!v.is_number() || v.is_boolean()) return std::nullopt;
    const double d = v.get<double>();
    if (!finite(d) || std::fabs(d) >= 1e6) return std::nullopt;
    return int(std::trunc(d));
}

bool is_std_family(const std::string& family) {
    for (const char* f : sbeam::STD_FAMILIES)
        if (family == f) return true;
    return false;
}

std::string case_title(const ojson& c) { return get_string(c, "title", ""); }

}  // namespace

// ---- calculations ----

std::vector<int> target_cases(const std::vector<ojson>& cases, bool all, int shown) {
    std::vector<int> out;
    if (all) {
        for (int i = 0; i < int(cases.size()); ++i) out.push_back(i);
    } else if (shown >= 0 && shown < int(cases.size())) {
        // An index outside the list gives no targets rather than an error.
        out.push_back(shown);
    }
    return out;
}

std::vector<CaseCalc> calc_cases(const std::vector<ojson>& cases, const std::vector<int>& targets, const CalcFn& calc) {
    std::vector<CaseCalc> out;
    for (int i : targets) {
        if (i < 0 || i >= int(cases.size())) continue;
        CaseCalc cc;
        cc.index = i;
        try {
            const ojson copy = cases[size_t(i)];
            cc.own = std::make_shared<const SteelResult>(calc ? calc(copy) : sbeam::calc_multi(copy));
            // res points into the object that own shares, so it stays valid when the CaseCalc is
            // copied or moved into the list.
            cc.res = cc.own.get();
        } catch (const std::exception&) {
            // Listed as 計算エラー: a case that cannot be calculated is still one of the file's.
            cc.own.reset();
            // The entry is kept with a null res; later steps take that null as the mark of a
            // failed case.
            cc.res = nullptr;
        }
        out.push_back(std::move(cc));
    }
    return out;
}

QString joint_text(const StdJoint& j) { return QStringLiteral("%1-%2").arg(j.n).arg(q(j.size)); }

StdJoint span_joint(const ojson& span) {
    // A count of 0 stands for a missing or unreadable one, so a span without bolt data still
    // yields a joint that can be compared.
    StdJoint j{0, "M20"};
    if (!span.is_object()) return j;
    if (auto it = span.find("bolt_n"); it != span.end())
        if (auto n = stored_int(*it)) j.n = *n;
    j.size = get_string(span, "bolt_size", "M20");
    return j;
}

// ---- standard joint window ----

std::set<std::string> _std_used(const std::vector<ojson>& cases, const std::vector<CaseCalc>& calcs) {
    std::set<std::string> used;
    for (const CaseCalc& cc : calcs) {
        if (cc.res) {
            // The label comes from the check, not from the stored size, so a section chosen by the
            // calculation is counted under its real name.
            for (const auto& s : cc.res->spans) used.insert(s.chk.label);
            continue;
        }
        if (cc.index < 0 || cc.index >= int(cases.size())) continue;
        if (const ojson* spans = spans_of(cases[size_t(cc.index)]))
            for (const ojson& sp : *spans) {
                const std::string size = get_string(sp, "size", "");
                if (!size.empty()) used.insert(size);
            }
    }
    return used;
}

std::optional<int> parse_count(const QString& text) {
    auto d = parse_number(text);
    if (!d || *d >= 1e6) return std::nullopt;
    const int n = int(std::trunc(*d));
    // Tested after truncation: 2.9 is taken as 2, while 0.9 becomes 0 and is refused.
    if (n < 1) return std::nullopt;
    return n;
}

StdTable std_register(const StdTable& table, const std::vector<std::string>& labels, int count, const std::string& size) {
    StdTable t = table;
    // A label that the table does not have yet is added.
    for (const std::string& l : labels) t[l] = {count, size};
    return t;
}

StdTable std_reset(const StdTable& table, const std::string& family, const std::vector<std::string>& labels) {
    StdTable t = table;
    const std::set<std::string> wanted(labels.begin(), labels.end());
    for (const auto& row : sbeam::table_rows(family)) {
        const std::string label = sbeam::size_label(family, row);
        // Walks the catalogue rows because std_default needs the dimensions, which a label alone
        // does not supply. Labels that are not rows of this family are left unchanged.
        if (wanted.count(label)) t[label] = sbeam::std_default(family, row);
    }
    return t;
}

StdImport std_import_entries(const ojson& doc) {
    StdImport imp;
    if (!doc.is_object()) return imp;
    auto take_object = [&](const ojson& obj) {
        for (auto it = obj.begin(); it != obj.end(); ++it) imp.entries.emplace_back(it.key(), it.value());
    };
    // The order of the tests matters. A data file may hold both a saved table and cases, and the
    // saved table wins; only a document with neither key is read as a bare table.
    if (auto sj = doc.find("std_joint"); sj != doc.end() && sj->is_object()) {
        take_object(*sj);
        imp.description = QStringLiteral("保存されている標準仕口");
        return imp;
    }
    if (auto cs = doc.find("cases"); cs != doc.end()) {
        imp.description = QStringLiteral("梁の入力（端部ボルト）");
        if (!cs->is_array()) return imp;
        std::map<std::string, size_t> at;
        for (const ojson& stored : *cs) {
            ojson c;
            try {
                // Stored cases are upgraded before their spans are read. A case that fails to
                // upgrade is left out and the remaining ones still count.
                c = sbeam::upgrade_case(stored);
            } catch (const std::exception&) {
                continue;
            }
            const ojson* spans = spans_of(c);
            if (!spans) continue;
            for (const ojson& sp : *spans) {
                if (!sp.is_object()) continue;
                const std::string size = get_string(sp, "size", "");
                // Automatic sizes are passed over because they name no section to register a joint
                // for.
                if (!is_std_family(get_string(sp, "family", "H-細幅")) || size.empty() || size == sbeam::AUTO) continue;
                auto bn = sp.find("bolt_n");
                if (bn == sp.end()) continue;
                auto n = entry_count(*bn);
                if (!n || *n <= 0) continue;
                // Uses the [count, size] form of the table file, so std_take can check entries of
                // either origin in the same way.
                ojson v = ojson::array({*n, get_string(sp, "bolt_size", "M20")});
                // When several spans share a section, the last joint wins but the entry keeps its
                // first place. Spans with 3-M20 and later 4-M20 give one entry of 4.
                if (auto f = at.find(size); f != at.end()) {
                    imp.entries[f->second].second = std::move(v);
                } else {
                    at[size] = imp.entries.size();
                    imp.entries.emplace_back(size, std::move(v));
                }
            }
        }
        return imp;
    }
    take_object(doc);
    imp.description = QStringLiteral("標準仕口");
    return imp;
}

StdTaken std_take(const StdTable& table, const StdImport& imp) {
    StdTaken out;
    for (const auto& [label, v] : imp.entries) {
        auto row = table.find(label);
        if (row == table.end()) continue;
        if (!v.is_array() || v.size() < 2 || !v[1].is_string()) continue;
        auto n = entry_count(v[0]);
        const std::string size = v[1].get<std::string>();
        // A count of 0 is refused here, although std_table_from_json accepts it from the settings
        // file.
        if (!n || *n <= 0 || !sbeam::is_bolt_size(size)) continue;
        out.joints[label] = {*n, size};
    }
    // Counted after all entries are in, so a label that occurs twice counts once, by its final
    // joint. Every label in joints was found in the table above, so at() cannot throw.
    for (const auto& [label, j] : out.joints)
        if (table.at(label) != j) ++out.changed;
    return out;
}

// ---- joint records ----

double _joint_Ra(const ojson& c, const std::string& size) {
    // Any load term other than 短期, including a missing one, is calculated as long-term.
    return sbeam::bolt_ra(c, size, get_string(c, "load_type", "長期") == "短期");
}

QString _bolt_kind(const ojson& c) {
    return q(sbeam::bolt_name(c)) + (get_bool(c, "bolt_double", false) ? QStringLiteral("（2面）") : QString());
}

JointGroups _joint_data(const std::vector<ojson>& cases, const std::vector<CaseCalc>& calcs) {
    // The map sorts the labels by their bytes, which for UTF-8 is code-point order; section_rows
    // sorts the marks in the same way.
    std::map<std::string, std::vector<JointRecord>> by_label;
    for (const CaseCalc& cc : calcs) {
        if (cc.index < 0 || cc.index >= int(cases.size())) continue;
        const ojson& c = cases[size_t(cc.index)];
        const ojson* spans = spans_of(c);
        if (!spans) continue;
        const bool skip = get_bool(c, "bolt_skip", false);
        const bool cant_type = sbeam::is_cant_type(c);
        for (size_t i = 0; i < spans->size(); ++i) {
            const ojson& sp = (*spans)[i];
            JointRecord r;
            r.ci = cc.index;
            r.si = int(i);
            r.title = q(case_title(c));
            r.span_name = q(sbeam::steel_span_name(c, i));
            r.bolt_kind = _bolt_kind(c);
            r.mark = q(get_string(sp, "mark", "")).trimmed();
            // Null when the case failed or its result has fewer spans than the input. The record
            // is still made, from the input alone.
            const sbeam::SteelSpanResult* sr = cc.res && i < cc.res->spans.size() ? &cc.res->spans[i] : nullptr;
            r.failed = !cc.res;
            if (sr) {
                r.label = sr->chk.label;
            } else {
                r.label = get_string(sp, "size", "");
                // The substitute label begins with "（", which moves its group to the end of the
                // list.
                if (r.label.empty()) r.label = ERROR_LABEL;
            }
            const bool cant = cant_type || sbeam::span_is_cantilever(c, i);
            std::optional<StdJoint> stdj;
            // The standard joint is looked up only for a calculated span that is neither a
            // cantilever nor exempt from the bolt check. Spans of failed cases therefore never
            // have std set.
            if (sr && !cant && !skip) stdj = sbeam::std_bolt(c, get_string(sp, "family", "H-細幅"), r.label);
            r.std = stdj.has_value();
            // A standard joint belongs to the table and not to the span, so batch edits must leave
            // such a span alone.
            r.off = skip || cant || r.std;
            r.joint = r.std ? *stdj : span_joint(sp);
            if (sr)
                for (const auto& p : sr->chk.pos)
                    if (p.r_bolt) {
                        // The two maxima are kept separately and may come from different
                        // positions. Positions without a bolt ratio add to neither.
                        if (!r.Qb || p.Qb > *r.Qb) r.Qb = p.Qb;
                        if (!r.rb || *p.r_bolt > *r.rb) r.rb = *p.r_bolt;
                    }
            QStringList notes;
            if (sr && cc.res->chosen.size() > i && cc.res->chosen[i]) notes << QStringLiteral("断面は自動設定");
            if (r.off) {
                // One reason is shown even if several apply, with the cantilever first, then the
                // skipped check, then the standard joint.
                if (cant) notes << QStringLiteral("片持ち");
                else if (skip) notes << QStringLiteral("ボルト検討省略");
                else notes << QStringLiteral("標準仕口 ") + joint_text(r.joint);
            } else if (sr && !r.rb) {
                notes << QStringLiteral("ボルト検討なし（端部曲げ等）");
            }
            if (r.failed) notes << QStringLiteral("計算エラー");
            r.note = notes.join(QStringLiteral("、"));
            by_label[r.label].push_back(std::move(r));
        }
    }
    JointGroups groups;
    const std::string paren = "（";
    // The first pass takes the ordinary labels and the second those beginning with "（". Each label
    // passes the test in exactly one pass, so its members can be moved out.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& [label, members] : by_label) {
            const bool last = label.rfind(paren, 0) == 0;
            if (last != (pass == 1)) continue;
            groups.push_back({label, std::move(members)});
        }
    return groups;
}

// ---- list rows ----

std::vector<SectionRow> section_rows(const JointGroups& groups) {
    std::vector<SectionRow> rows;
    for (const JointGroup& g : groups) {
        std::vector<std::pair<StdJoint, int>> joints;
        std::optional<double> qb, rb;
        std::set<QString> marks;
        for (const JointRecord& m : g.members) {
            // Marks are collected before the off test: off members still appear in the mark and
            // member count columns, but not in the joints, force or ratio.
            if (!m.mark.isEmpty()) marks.insert(m.mark);
            if (m.off) continue;
            auto it = std::find_if(joints.begin(), joints.end(), [&](const auto& e) { return e.first == m.joint; });
            if (it == joints.end()) joints.emplace_back(m.joint, 1);
            else ++it->second;
            if (m.Qb && (!qb || *m.Qb > *qb)) qb = m.Qb;
            if (m.rb && (!rb || *m.rb > *rb)) rb = m.rb;
        }
        // The most frequent joint comes first, and ties keep the order in which they were met.
        // Three spans with 3-M20 and one with 2-M20 read "3-M20（3本） / 2-M20（1本）"; a single joint
        // has no count after it.
        std::stable_sort(joints.begin(), joints.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList jt;
        for (const auto& [j, k] : joints)
            jt << (joints.size() > 1 ? joint_text(j) + QStringLiteral("（%1本）").arg(k) : joint_text(j));
        SectionRow r;
        r.id = q(g.label);
        const bool ng = judge::ng(rb);
        // std::set<QString> sorts by UTF-16 code units, which differs from code-point order only
        // for characters outside the BMP; marks are compared as code points like the labels.
        std::vector<std::string> ms;
        for (const QString& m : marks) ms.push_back(m.toStdString());
        std::sort(ms.begin(), ms.end());
        QStringList mq;
        for (const auto& m : ms) mq << q(m);
        r.values = {q(g.label),
                    QString::number(g.members.size()),
                    jt.isEmpty() ? QStringLiteral("—") : jt.join(QStringLiteral(" / ")),
                    qb ? qfmt_fixed(*qb, 1) : QStringLiteral("—"),
                    rb ? qfmt_fixed(*rb, 2) : QStringLiteral("—"),
                    rb ? (ng ? QStringLiteral("NG") : QStringLiteral("OK")) : QStringLiteral("—"),
                    mq.join(QStringLiteral("、"))};
        r.ng = ng;
        r.mixed = joints.size() > 1;
        rows.push_back(std::move(r));
    }
    return rows;
}

Status joint_status(const std::vector<SectionRow>& rows) {
    int k = 0;
    // ng is a bool and adds 0 or 1, so k is the number of sections that fail.
    for (const auto& r : rows) k += r.ng;
    const QString head = QStringLiteral("断面 %1 種類").arg(rows.size());
    if (k > 0) return {head + QStringLiteral("　NG %1 断面").arg(k), QStringLiteral("#d00000")};
    return {head + QStringLiteral("　すべて OK"), QStringLiteral("#0a7a2a")};
}

std::vector<MemberRow> member_rows(const JointGroups& groups, const std::set<std::string>& labels) {
    std::vector<MemberRow> rows;
    for (const JointGroup& g : groups) {
        // An empty set means every section here, whereas targets_of_sections selects nothing for
        // it.
        if (!labels.empty() && !labels.count(g.label)) continue;
        for (const JointRecord& m : g.members) {
            MemberRow r;
            // member_pos reads this id back, so the two must change together.
            r.id = QStringLiteral("%1:%2").arg(m.ci).arg(m.si);
            r.values = {q(g.label),
                        m.title,
                        m.span_name,
                        m.mark,
                        m.off && !m.std ? QStringLiteral("—") : joint_text(m.joint),
                        m.bolt_kind,
                        m.Qb ? qfmt_fixed(*m.Qb, 1) : QStringLiteral("—"),
                        m.rb ? qfmt_fixed(*m.rb, 2) : QStringLiteral("—"),
                        m.note};
            r.off = m.off;
            r.ng = judge::ng(m.rb);
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

// ---- batch edits ----

std::optional<std::pair<int, int>> member_pos(const QString& id) {
    const QStringList parts = id.split(':');
    // "2:0" gives case 2, span 0; "2", "2:x" and "-1:0" give none. Whether the position exists is
    // checked later against the groups.
    if (parts.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int ci = parts[0].toInt(&ok1);
    const int si = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || ci < 0 || si < 0) return std::nullopt;
    return std::make_pair(ci, si);
}

namespace {
const JointRecord* find_member(const JointGroups& groups, int ci, int si) {
    for (const JointGroup& g : groups)
        for (const JointRecord& m : g.members)
            if (m.ci == ci && m.si == si) return &m;
    return nullptr;
}
}  // namespace

std::vector<std::pair<int, int>> targets_of_sections(const JointGroups& groups, const std::set<std::string>& labels) {
    std::vector<std::pair<int, int>> out;
    for (const JointGroup& g : groups) {
        if (!labels.count(g.label)) continue;
        // Off members are dropped here and tested again in joint_changes, which also accepts
        // positions from other sources.
        for (const JointRecord& m : g.members)
            if (!m.off) out.emplace_back(m.ci, m.si);
    }
    return out;
}

std::vector<std::pair<int, int>> targets_of_members(const JointGroups& groups, const QStringList& ids) {
    std::vector<std::pair<int, int>> out;
    // The result follows the order of the ids, not that of the list.
    for (const QString& id : ids) {
        auto p = member_pos(id);
        if (!p) continue;
        const JointRecord* m = find_member(groups, p->first, p->second);
        if (m && !m->off) out.push_back(*p);
    }
    return out;
}

std::vector<JointChange> joint_changes(const JointGroups& groups, const std::vector<std::pair<int, int>>& targets,
                                       std::optional<int> count, const std::optional<std::string>& size) {
    std::vector<JointChange> out;
    for (const auto& [ci, si] : targets) {
        const JointRecord* m = find_member(groups, ci, si);
        if (!m || m->off) continue;
        // A part that is not given is filled from the member. With count 4 and no size, 3-M16
        // becomes 4-M16. Off members are already excluded, so joint is the span's own one here.
        out.push_back({ci, si, {count ? *count : m->joint.n, size ? *size : m->joint.size}});
    }
    return out;
}

int required_count(double Qb, double Ra, double limit) {
    // EPS is taken off so that a quotient pushed just above a whole number by rounding does not
    // cost an extra bolt. Qb = 100 kN, Ra = 47.1 kN and limit 1 give 2.12 and so 3 bolts.
    const double x = Qb / (Ra * limit) - judge::EPS;
    // A zero Ra or limit makes the quotient infinite or undefined. Returning a huge count avoids
    // converting that to int, and auto_plan then caps it and reports the section.
    if (!finite(x) || x > 1e6) return 1000000;
    return std::max(JOINT_MIN_N, int(std::ceil(x)));
}

AutoPlan auto_plan(const std::vector<ojson>& cases, const JointGroups& groups, const std::vector<std::string>& labels,
                   const std::optional<std::string>& size, double limit) {
    AutoPlan plan;
    for (const std::string& label : labels) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const JointGroup& e) { return e.label == label; });
        if (g == groups.end()) continue;
        std::vector<const JointRecord*> on;
        for (const JointRecord& m : g->members)
            if (!m.off) on.push_back(&m);
        if (on.empty()) continue;
        int need = JOINT_MIN_N;
        std::vector<const JointRecord*> sized;
        for (const JointRecord* m : on) {
            if (m->failed || m->ci < 0 || m->ci >= int(cases.size())) {
                // Counted for failed_note. Off members were filtered out before, so they are not
                // part of this number.
                ++plan.failed_members;
                continue;
            }
            sized.push_back(m);
            const std::string sz = size ? *size : m->joint.size;
            // Each member is measured with the Ra of its own case, as bolt kind, load term and
            // double shear can differ within a section. Members without Qb do not raise the need
            // but still receive the common count.
            if (m->Qb) need = std::max(need, required_count(*m->Qb, _joint_Ra(cases[size_t(m->ci)], sz), limit));
        }
        if (sized.empty()) continue;
        // The capped section is still changed, to 12 bolts, and its label is reported because that
        // count does not meet the need.
        if (need > JOINT_MAX_N) {
            need = JOINT_MAX_N;
            plan.short_sections << q(label);
        }
        // Needs of 3 and 5 in one section give both members 5 bolts. Without a given size each
        // keeps its own, so the section can still show mixed joints.
        for (const JointRecord* m : sized) plan.changes.push_back({m->ci, m->si, {need, size ? *size : m->joint.size}});
    }
    return plan;
}

QString failed_note(int failed_members) {
    if (failed_members <= 0) return {};
    return QStringLiteral("計算エラーの検討データの梁 %1 本は、ボルトに作用する力が求められないため変更していません。")
        .arg(failed_members);
}

// ---- writing and undo ----

ListShape list_shape(const std::vector<ojson>& cases) {
    ListShape s;
    for (const ojson& c : cases) {
        const ojson* spans = spans_of(c);
        // Holds only what decides which span an index means. Joints are not part of it, so writing
        // them does not invalidate an undo record.
        s.emplace_back(spans ? spans->size() : 0, sbeam::is_cant_type(c), get_string(c, "cantilever", "なし"));
    }
    return s;
}

namespace {
ojson* span_at(std::vector<ojson>& cases, int ci, int si) {
    // Gives null for any position that no longer leads to a span object, so callers skip it
    // instead of writing elsewhere.
    if (ci < 0 || ci >= int(cases.size()) || si < 0) return nullptr;
    ojson* spans = spans_of(cases[size_t(ci)]);
    if (!spans || si >= int(spans->size()) || !(*spans)[size_t(si)].is_object()) return nullptr;
    return &(*spans)[size_t(si)];
}

void write_joint(ojson& span, const StdJoint& j) {
    span["bolt_n"] = j.n;
    span["bolt_size"] = j.size;
}
}  // namespace

int _set_joints(std::vector<ojson>& cases, const std::vector<JointChange>& changes, std::optional<UndoRecord>& undo) {
    UndoRecord rec;
    for (const JointChange& ch : changes) {
        ojson* sp = span_at(cases, ch.ci, ch.si);
        if (!sp) continue;
        const StdJoint cur = span_joint(*sp);
        // Spans that already have the joint are neither written nor recorded, so the returned
        // number covers real changes only.
        if (cur == ch.joint) continue;
        // Records the joint as span_joint reads it. A span that had no count gets bolt_n 0 on
        // undo, not a missing key.
        rec.previous.push_back({ch.ci, ch.si, cur});
        write_joint(*sp, ch.joint);
    }
    // Returns before undo is touched, so an edit that changes nothing keeps the record of the
    // previous one.
    if (rec.previous.empty()) return 0;
    rec.shape = list_shape(cases);
    const int k = int(rec.previous.size());
    undo = std::move(rec);
    return k;
}

bool undo_applies(const UndoRecord& undo, const std::vector<ojson>& cases) { return undo.shape == list_shape(cases); }

void undo_joints(std::vector<ojson>& cases, std::optional<UndoRecord>& undo) {
    if (!undo) return;
    if (undo_applies(*undo, cases))
        for (const JointChange& ch : undo->previous)
            if (ojson* sp = span_at(cases, ch.ci, ch.si)) write_joint(*sp, ch.joint);
    // The record is cleared even when the layout no longer matches and nothing was written back,
    // so one record serves for one attempt.
    undo.reset();
}

}  // namespace torvi::sbeam_joints
