#include "tools/crane/crane_custom.h"

#include <optional>

#include <QFile>

#include "core/numbers.h"
#include "core/settings_dir.h"

namespace torvi::crane {

namespace {

// The process's list; empty until the first custom_list() or change.
std::optional<std::vector<Member>>& process_list() {
    static std::optional<std::vector<Member>> list;
    return list;
}

// The file's content as JSON; null when it is missing, unreadable or not JSON.
ojson read_raw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = f.readAll();
    return ojson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

std::optional<double> dim_value(const ojson& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return finite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

// One entry of the file as a member, or nothing when it cannot be used.
std::optional<Member> entry_member(const ojson& e) {
    if (!e.is_object()) return std::nullopt;
    const auto t = e.find("type");
    const auto d = e.find("dims");
    if (t == e.end() || !t->is_string() || d == e.end() || !d->is_array()) return std::nullopt;
    Member m{t->get<std::string>(), {}};
    const size_t n = dim_count(m.type);
    if (n == 0 || d->size() < n) return std::nullopt;
    for (const ojson& v : *d) {
        const auto x = dim_value(v);
        if (!x) return std::nullopt;
        m.dims.push_back(*x);
    }
    return m;
}

std::vector<Member> members_of(const ojson& raw) {
    std::vector<Member> out;
    if (!raw.is_array()) return out;
    for (const ojson& e : raw)
        if (auto m = entry_member(e)) out.push_back(std::move(*m));
    return out;
}

// Reads the file again, lets `change` edit its list of entries, writes the list whole and makes
// its usable entries the process's list. Entries this program cannot use are written back as
// they were, so a change never loses what another version stored.
template <class Change>
bool rewrite(Change change) {
    const QString path = custom_path();
    ojson raw = read_raw(path);
    if (!raw.is_array()) raw = ojson::array();
    const bool changed = change(raw);
    process_list() = members_of(raw);
    if (!changed) return true;
    if (!ensure_settings_dir()) return false;
    return save_bytes(path, QByteArray::fromStdString(dump_json(raw, 1)));
}

}  // namespace

QString custom_path() { return settings_file("crane_sections.json"); }

std::vector<Member> read_custom_file(const QString& path) { return members_of(read_raw(path)); }

const std::vector<Member>& custom_list() {
    auto& list = process_list();
    if (!list) list = read_custom_file(custom_path());
    return *list;
}

bool register_custom(const Member& sec) {
    const std::string lab = label(sec.type, sec.dims);
    return rewrite([&](ojson& raw) {
        for (const ojson& e : raw)
            if (auto m = entry_member(e); m && label(m->type, m->dims) == lab) return false;
        raw.push_back(sec.to_json());
        return true;
    });
}

bool delete_custom(const std::string& lab) {
    return rewrite([&](ojson& raw) {
        ojson kept = ojson::array();
        for (const ojson& e : raw)
            if (auto m = entry_member(e); !m || label(m->type, m->dims) != lab) kept.push_back(e);
        const bool changed = kept.size() != raw.size();
        raw = std::move(kept);
        return changed;
    });
}

void forget_custom() { process_list().reset(); }

}  // namespace torvi::crane
