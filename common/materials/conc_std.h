#pragma once
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

// Concrete standard tables: per kind and design strength Fc, the unit weight γ of reinforced
// concrete, Young's modulus E (in 10^4 N/mm2) and the deformation factor for long-term
// deflection. Defaults are computed from Fc; the user's edits are kept per PC in the settings
// folder, read once per process and cached.
namespace torvi::conc_std {

inline const QString KIND_NORMAL = QStringLiteral("普通");
inline const QString KIND_LIGHT = QStringLiteral("軽量");
// The kinds, in this order: 普通, 軽量.
extern const std::vector<QString> KINDS;
// Design strengths of the series, N/mm2.
extern const std::vector<double> FC_NORMAL;
extern const std::vector<double> FC_LIGHT;
// Default deformation factors of the RC beam and the slab tables.
inline constexpr double KDEF = 8.0;
inline constexpr double KDEF_SLAB = 16.0;

inline bool is_light(const QString& kind) { return kind == KIND_LIGHT; }
inline const QString& kind_of(bool light) { return light ? KIND_LIGHT : KIND_NORMAL; }

// One row of a table.
struct Row {
    QString kind;    // 普通 or 軽量
    double Fc = 0;   // N/mm2
    double gamma = 0;  // kN/m3, reinforced concrete
    double E = 0;      // 10^4 N/mm2
    double kdef = 0;   // deformation factor
    bool light() const { return is_light(kind); }
    bool operator==(const Row&) const = default;
};

// The row as the table file holds it: {kind, Fc, gamma, E, kdef}.
ojson to_json(const Row& r);

// Unit weight of plain concrete in kN/m3.
double _gc(const QString& kind, double Fc);
inline double _gc(bool light, double Fc) { return _gc(kind_of(light), Fc); }

// Fc notation: "軽" for lightweight, then "Fc" and Fc in "%g" form (Fc24, 軽Fc21, Fc22.5).
QString label(double Fc, bool light);

struct FcNote {
    double Fc = 0;
    bool light = false;
    bool operator==(const FcNote&) const = default;
};
// Reads an Fc notation back; raises InputError when no number remains.
FcNote parse(const QString& text);

// One per-PC table: a file in the settings folder and its default deformation factor.
class StdTable {
public:
    StdTable(QString file_name, double kdef);
    StdTable(const StdTable&) = delete;
    StdTable& operator=(const StdTable&) = delete;

    const QString& file_name() const { return file_name_; }
    double kdef() const { return kdef_; }

    // The 22 default rows: normal concrete in the order of FC_NORMAL, then lightweight.
    std::vector<Row> default_rows() const;
    // The table file's path in the settings folder.
    QString path() const;
    // The rows in force in this process: read from the file at the first call, then cached.
    std::vector<Row> table() const;
    // Stores the rows as this process's table, then writes the file whole; true when written.
    // The new rows stay in force even when writing fails.
    bool save(const std::vector<Row>& rows) const;
    // The Fc notation of every row, in table order.
    QStringList labels() const;
    // The row of that kind whose Fc equals the given one within 1e-9.
    std::optional<Row> lookup(double Fc, bool light) const;

    // Forgets the cached rows, so the next use reads the file again (tests).
    void reset_cache() const;

private:
    QString file_name_;
    double kdef_;
    mutable std::mutex mu_;
    mutable std::optional<std::vector<Row>> cache_;
};

// Reads rows from a table file's JSON the way the table does: defaults for what cannot be
// read, saved values for the rows before the first unreadable one.
std::vector<Row> read_rows(const ojson& saved, std::vector<Row> defaults);

// std_concrete.json (deformation factor 8.0) and std_concrete_slab.json (16.0).
extern const StdTable BEAM;
extern const StdTable SLAB;

// The module's own functions are those of BEAM.
inline std::vector<Row> default_rows() { return BEAM.default_rows(); }
inline QString path() { return BEAM.path(); }
inline std::vector<Row> table() { return BEAM.table(); }
inline bool save(const std::vector<Row>& rows) { return BEAM.save(rows); }
inline QStringList labels() { return BEAM.labels(); }
inline std::optional<Row> lookup(double Fc, bool light) { return BEAM.lookup(Fc, light); }

// Forgets the cached rows of both tables (tests that point the settings folder elsewhere).
void reset_caches();

}  // namespace torvi::conc_std
