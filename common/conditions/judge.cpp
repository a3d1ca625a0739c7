/*
 * Keeps the one limit of the process and tests ratios against it. set_limit(double) is the only
 * place that writes it: the text and JSON overloads, from_data and reset all end there, so the
 * range check and the hook apply to each of them.
 */
#include "common/conditions/judge.h"

#include <cmath>

#include "core/numbers.h"

namespace torvi::judge {

namespace {
double limit_value = DEFAULT;
SyncHook sync_hook = nullptr;
}  // namespace

const double& LIMIT = limit_value;

// With the limit 1.0, a ratio of 1.0000000005 still passes and 1.00001 does not.
bool ok(std::optional<double> r) { return r && !std::isnan(*r) && *r <= limit_value + EPS; }

bool ng(std::optional<double> r) { return r && (std::isnan(*r) || *r > limit_value + EPS); }

bool set_limit(double v) {
    if (!finite(v) || v <= 0.0) return false;
    limit_value = v;
    if (sync_hook) sync_hook();
    return true;
}

bool set_limit(const QString& v) {
    const auto x = parse_number(v);
    return x && set_limit(*x);
}

bool set_limit(const ojson& v) {
    // false becomes 0, which the range check then refuses.
    if (v.is_boolean()) return set_limit(v.get<bool>() ? 1.0 : 0.0);
    if (v.is_number()) return set_limit(v.get<double>());
    if (v.is_string()) return set_limit(QString::fromStdString(v.get<std::string>()));
    return false;
}

QString text() { return qfmt_fixed(limit_value, 2); }

namespace {
// What a data file's value counts as when it is tested for truth.
bool counts_as_false(const ojson& v) {
    if (v.is_null()) return true;
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number()) return v.get<double>() == 0.0;
    if (v.is_string()) return v.get<std::string>().empty();
    return v.empty();  // an empty list or record
}
}  // namespace

void from_data(const ojson* data) {
    if (!data || !data->is_object()) {
        set_limit(DEFAULT);
        return;
    }
    const auto it = data->find("judge_limit");
    // This test must come before set_limit, which would refuse 0 or an empty text and so leave the
    // previous data's limit in force.
    if (it == data->end() || counts_as_false(*it)) {
        set_limit(DEFAULT);
        return;
    }
    set_limit(*it);
}

void from_data(const ojson& data) { from_data(&data); }

ojson& to_data(ojson& data) {
    data["judge_limit"] = limit_value;
    return data;
}

void reset() { set_limit(DEFAULT); }

QString note() {
    // A limit of 1.2 prints as 1.20 in the note.
    if (std::fabs(limit_value - DEFAULT) < EPS) return {};
    return QStringLiteral("判定条件：検定比 ≦ %1（超える場合は NG）").arg(text());
}

void set_sync_hook(SyncHook hook) { sync_hook = hook; }

}  // namespace torvi::judge
