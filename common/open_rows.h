#pragma once
// The open rows of a shared setting (judgement limit, fb mode, and those the steel and crane
// windows add): every window builds its own row, a change of the setting shows in all of them,
// and a row whose widgets are gone drops out of the list.
#include <vector>

namespace torvi {

// Row: a record of QPointer widgets with `bool alive() const` (all of them still exist).
template <class Row>
class OpenRows {
public:
    void add(Row row) { rows_.push_back(std::move(row)); }
    // The rows still open.
    const std::vector<Row>& rows() {
        std::erase_if(rows_, [](const Row& r) { return !r.alive(); });
        return rows_;
    }
    int count() { return static_cast<int>(rows().size()); }

private:
    std::vector<Row> rows_;
};

}  // namespace torvi
