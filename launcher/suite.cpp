/*
 * Serves the launcher's fixed data and its start-up helpers. One static tool table feeds the
 * filtered list, the extension map and the key search, while a separate tab table names tools by
 * key, so a key has to match in both. Hidden tools are filtered again on each call rather than
 * stored. The rest orders version strings, splits the command line into tool mode and launcher
 * mode, and copies an old settings folder to its new name through a temporary folder.
 */
#include "launcher/suite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/build_cfg.h"

namespace torvi::suite {

const std::vector<Tool>& all_tools() {
    static const std::vector<Tool> tools = {
        {"slab", "スラブ", ".rcs", "slab"},
        {"beam", "小梁", ".rcb", "rcbeam"},
        {"sbeam", "小梁・間柱", ".sbm", "sbeam"},
        {"crane", "クレーン", ".crn", "crane"},
        {"settle", "沈下量", ".snk", "settle"},
        {"liq", "液状化（開発中）", ".liq", "liq"},
        {"bond", "付着", ".rcf", "bond"},
        {"stiff", "剛度増大率", ".rbs", "stiff"},
        {"rcjoint", "柱梁接合部（開発中）", ".rcj", "rcjoint"},
    };
    return tools;
}

std::vector<Tool> TOOLS() {
    const QStringList hidden = build_cfg::hidden_tools();
    std::vector<Tool> out;
    for (const auto& t : all_tools())
        if (!hidden.contains(t.key)) out.push_back(t);
    return out;
}

std::vector<Tab> TABS() {
    static const std::vector<Tab> tabs = {
        {"RC関係", QColor("#23476B"), {"slab", "beam", "bond", "stiff", "rcjoint"}},
        {"鉄骨関係", QColor("#5B4A7A"), {"sbeam", "crane"}},
        {"基礎関係", QColor("#8F4E35"), {"settle", "liq"}},
    };
    const QStringList hidden = build_cfg::hidden_tools();
    std::vector<Tab> out = tabs;
    // A tab whose keys are all hidden stays in the result with an empty key list.
    for (auto& t : out)
        for (const auto& h : hidden) t.keys.removeAll(h);
    return out;
}

QMap<QString, QString> EXT_TOOL() {
    QMap<QString, QString> m;
    for (const auto& t : TOOLS()) m.insert(t.ext, t.key);
    return m;
}

// Searches the unfiltered table, so a hidden key is found too. The pointer stays valid because the
// table is static and const.
const Tool* find_tool(const QString& key) {
    for (const auto& t : all_tools())
        if (t.key == key) return &t;
    return nullptr;
}

// Non-digits are skipped, not treated as separators: "1.10b2" gives {1, 102}.
std::vector<unsigned long long> ver(const QString& v) {
    std::vector<unsigned long long> key;
    for (const QString& piece : v.split('.')) {
        unsigned long long n = 0;
        for (QChar c : piece) {
            // Only ASCII decimal digits count; a digit run too long to hold saturates.
            if (c >= '0' && c <= '9') {
                const unsigned d = unsigned(c.unicode() - '0');
                // The test runs before the multiplication, so n * 10 + d cannot wrap. With n =
                // 1844674407370955161, d = 5 gives exactly the maximum, while d = 6 saturates.
                n = (n > (~0ULL - d) / 10) ? ~0ULL : n * 10 + d;
            }
        }
        key.push_back(n);
    }
    return key;
}

// Compares piece by piece as numbers, so 1.9 is below 1.10. When one key is the start of the
// other, the shorter is smaller: 1.2 is below 1.2.0.
int compare_versions(const QString& a, const QString& b) {
    const auto ka = ver(a), kb = ver(b);
    if (ka < kb) return -1;
    if (kb < ka) return 1;
    return 0;
}

Start parse_command_line(const QStringList& args, const QString& cwd) {
    Start s;
    // "--tool" without a key falls through to launcher mode and stays in restart_args.
    if (args.size() >= 2 && args[0] == "--tool") {
        s.tool_mode = true;
        s.key = args[1];
        if (args.size() >= 3) s.path = args[2];
        return s;
    }
    s.restart_args = args;
    if (!args.isEmpty()) {
        const QString& first = args[0];
        const QString suffix = QFileInfo(first).suffix();
        const QString ext = suffix.isEmpty() ? QString() : "." + suffix.toLower();
        if (!ext.isEmpty() && EXT_TOOL().contains(ext)) {
            s.data_file = QDir::cleanPath(QDir(cwd).absoluteFilePath(first));
            s.restart_args[0] = s.data_file;  // a restart runs in another folder
        }
    }
    return s;
}

namespace {

// Copies src to dst with all contents. Throws nothing; returns false on any failure.
bool copy_tree(const QString& src, const QString& dst) {
    if (!QDir().mkpath(dst)) return false;
    QDir s(src);
    // Hidden and system entries have to be asked for, or the listing would leave them out.
    for (const QFileInfo& fi : s.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = QDir(dst).filePath(fi.fileName());
        // Linked folders are not descended into, so a link back to a parent cannot cause endless
        // recursion.
        if (fi.isDir() && !fi.isSymLink()) {
            if (!copy_tree(fi.filePath(), target)) return false;
        } else {
            if (!QFile::copy(fi.filePath(), target)) return false;
        }
    }
    return true;
}

void migrate_pair(const QString& parent, const QString& old_name, const QString& new_name) {
    QDir base(parent);
    const QString old_path = base.filePath(old_name);
    const QString new_path = base.filePath(new_name);
    if (!QFileInfo(old_path).isDir() || QFileInfo::exists(new_path)) return;
    // Copy under a temporary name and rename when complete, so an interrupted copy is never
    // taken for a finished migration.
    const QString tmp = base.filePath(new_name + ".migrating");
    // QFile::copy does not overwrite, so files left by an interrupted run would make this copy
    // fail.
    QDir(tmp).removeRecursively();
    if (!copy_tree(old_path, tmp)) {
        QDir(tmp).removeRecursively();
        return;
    }
    QDir t(tmp);
    // The inner folder is renamed while still under the temporary name, so the final name appears
    // with its contents already in place.
    if (t.exists("Quermalt") && !t.exists("TORVI")) t.rename("Quermalt", "TORVI");
    if (!base.rename(new_name + ".migrating", new_name)) QDir(tmp).removeRecursively();
}

}  // namespace

void migrate_settings() {
    try {
        const QString appdata = qEnvironmentVariable("APPDATA");
        if (!appdata.isEmpty()) migrate_pair(appdata, "Quermalt", "TORVI");
        migrate_pair(QDir::homePath(), ".quermalt", ".torvi");
    } catch (...) {
    }
}

}  // namespace torvi::suite
