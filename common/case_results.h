#pragma once
// The results of a window's cases kept from one report to the next by the content of each case: a
// case unchanged since the last report, under the same conditions, takes its result from there,
// and only the others are calculated again. So a preview followed by the output, or a second
// report after an edit of one case, calculates no more than what changed. No widgets.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/data_file.h"

namespace torvi {

template <class Result>
class CaseResults {
public:
    // Starts a report. `conditions` names every value of the process that the calculation reads
    // besides the case (the judgement limit, a per-PC table): results kept under others are dropped.
    void begin(std::string conditions) {
        if (conditions != conditions_) {
            kept_.clear();
            conditions_ = std::move(conditions);
        }
        used_.clear();
    }

    // The result of c: the one kept for the same content, else calc(c), kept. A case whose
    // calculation throws keeps nothing and throws again the next time.
    template <class Calc>
    const Result& get(const ojson& c, Calc&& calc) {
        std::string key = c.dump();
        auto it = kept_.find(key);
        if (it == kept_.end()) it = kept_.emplace(key, calc(c)).first;
        used_.insert(std::move(key));
        return it->second;
    }

    // Ends the report: what it did not use is dropped, so the results of deleted or edited cases
    // are not kept.
    void end() {
        for (auto it = kept_.begin(); it != kept_.end();) it = used_.count(it->first) ? std::next(it) : kept_.erase(it);
        used_.clear();
    }

    size_t size() const { return kept_.size(); }

private:
    std::string conditions_;
    std::map<std::string, Result> kept_;
    std::set<std::string> used_;
};

}  // namespace torvi
