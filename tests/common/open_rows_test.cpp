// The open rows of a shared setting: a row whose widgets are gone drops out, the others stay in
// the order they were opened.
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/open_rows.h"

namespace {

struct Row {
    QPointer<QObject> a, b;
    bool alive() const { return !a.isNull() && !b.isNull(); }
};

TEST(OpenRows, RowsWithAWidgetGoneDropOut) {
    std::vector<std::unique_ptr<QObject>> objs;
    for (int i = 0; i < 6; ++i) objs.push_back(std::make_unique<QObject>());
    torvi::OpenRows<Row> rows;
    for (int i = 0; i < 3; ++i) rows.add(Row{objs[size_t(2 * i)].get(), objs[size_t(2 * i + 1)].get()});
    EXPECT_EQ(rows.count(), 3);
    objs[3].reset();  // the second row loses one of its two widgets
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.rows()[0].a.data(), objs[0].get());
    EXPECT_EQ(rows.rows()[1].a.data(), objs[4].get());
    objs[0].reset();
    objs[4].reset();
    EXPECT_EQ(rows.count(), 0);
}

}  // namespace
