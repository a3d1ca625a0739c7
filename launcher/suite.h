#pragma once
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace torvi::suite {

struct Tool {
    QString key;
    QString label;  // text under the launcher tile
    QString ext;    // data-file extension with its point, lower case
    QString kind;   // pictogram kind
};

struct Tab {
    QString name;
    QColor color;
    QStringList keys;
};

// All tools in table order (the file-type list and data-file mapping order).
const std::vector<Tool>& all_tools();
// TOOLS after the build's hidden tools are removed.
std::vector<Tool> TOOLS();
// TABS with hidden tools removed from their key lists.
std::vector<Tab> TABS();
// Extension (lower case, with point) to tool key, from TOOLS().
QMap<QString, QString> EXT_TOOL();
// The row of a key in the full table, or nullptr.
const Tool* find_tool(const QString& key);

// Version comparison key: split at ".", keep decimal digits of each piece, empty piece 0.
std::vector<unsigned long long> ver(const QString& v);
// -1, 0, 1 as a is smaller, equal or greater than b by ver().
int compare_versions(const QString& a, const QString& b);

// What the command line asks for.
struct Start {
    bool tool_mode = false;
    QString key;        // tool mode: the tool key
    QString path;       // tool mode: the data file, or empty
    QString data_file;  // launcher mode: a data file to open with its tool, or empty
    QStringList restart_args;  // launcher mode: the arguments for a restart, the data file absolute
};
// `args` are the arguments after the program name. A relative data file in launcher mode is
// made absolute against `cwd`, since tools run in the program's folder.
Start parse_command_line(const QStringList& args, const QString& cwd);

// One-time copy of the settings of the former name Quermalt. Never fails.
void migrate_settings();

}  // namespace torvi::suite
