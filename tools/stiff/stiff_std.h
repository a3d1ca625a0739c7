#pragma once
// The stiffness tool's standard table of concrete properties: γc and E for every kind and Fc
// of the material list, Poisson's ratio ν, the shear shape factor κ and whether the bars' own
// second moment of area sI is counted. One table per PC (std_concrete_stiff.json in the
// settings folder), read once per process. Its own table beside the beam and slab tables: the
// unit weight of plain concrete, E to six significant digits.
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

namespace torvi::stiff {

struct StdRow {
    QString kind;      // 普通 or 軽量
    double Fc = 0;     // N/mm²
    double gamma = 0;  // kN/m³, plain concrete
    double E = 0;      // 10⁴ N/mm²
    bool operator==(const StdRow&) const = default;
};

struct StdTable {
    std::vector<StdRow> rows;
    double nu = 0.2;
    double kappa = 1.2;
    bool include_sI = false;
    bool operator==(const StdTable&) const = default;
};

inline const QString STD_FILE = QStringLiteral("std_concrete_stiff.json");
QString std_path();

// The default row of a kind and a positive Fc: γc of plain concrete, E = 3.35·(γc/24)²·(Fc/60)^(1/3).
StdRow std_default_row(const QString& kind, double Fc);
// Normal concrete Fc 18 … 60, then lightweight Fc 18 … 36, with the default γc and E.
std::vector<StdRow> std_default_rows();
StdTable std_defaults();

// The table read from a file's content by the dialog's rules: a value the dialog would refuse
// (γc or E not a finite positive number, ν outside 0 ≤ ν < 0.5, κ ≤ 0) counts as unreadable,
// and the reading stops at the first fault with what it took before.
StdTable std_read(const ojson& saved);
ojson to_json(const StdTable& t);

// The table of this process: read at the first call, the same object until a save replaces it.
std::shared_ptr<const StdTable> std_table();
// Makes t the table of this process, then writes the file (folder made first); false when the
// write fails, the new table staying in force all the same.
bool std_save(const StdTable& t);
// Forgets the cached table, so the next call reads the file again (tests).
void std_reset();

// The concrete labels of the rows in table order (Fc18 … Fc60, 軽Fc18 … 軽Fc36).
QStringList fc_labels();

// Puts the table's properties into a stiffness case: γc and Ec of the row of its concrete (when
// the table has one), ν, κ and sI from the table; a concrete label that does not read leaves the
// case unchanged.
void resolve_props(ojson& c);

}  // namespace torvi::stiff
