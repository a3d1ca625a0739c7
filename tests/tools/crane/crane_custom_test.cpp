#include "tools/crane/crane_custom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/test_core.h"

namespace torvi::crane {
// Readable members in failure messages.
inline void PrintTo(const Member& m, std::ostream* os) { *os << m.to_json().dump(); }
}  // namespace torvi::crane

using namespace torvi;
using namespace torvi::crane;

namespace {

// A temporary settings folder and a process list that is read afresh.
struct CustomFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override { forget_custom(); }
    void TearDown() override { forget_custom(); }
    // What another crane window on this PC leaves in the file.
    void other_window_writes(const char* json) { ASSERT_TRUE(test::write_bytes(custom_path(), json)); }
    ojson file() const { return ojson::parse(test::read_bytes(custom_path()).toStdString()); }
};

const Member A{"H", {600, 250, 12, 22, 13}};
const Member B{"I", {320, 160, 9, 14, 13, 6.5}};
const Member C{"H", {700, 250, 14, 25, 18}};

std::vector<std::string> labels(const std::vector<Member>& ms) {
    std::vector<std::string> out;
    for (const Member& m : ms) out.push_back(label(m.type, m.dims));
    return out;
}

TEST_F(CustomFixture, PathInTheSettingsFolder) {
    EXPECT_EQ(custom_path(), QDir(settings.appdata()).filePath("TORVI/crane_sections.json"));
    test::ScopedEnv no_appdata("APPDATA", std::nullopt);
    EXPECT_EQ(custom_path(), QDir(settings.home()).filePath(".torvi/TORVI/crane_sections.json"));
}

struct ReadCase {
    const char* what;
    const char* content;  // nullptr: no file
    std::vector<Member> expected;
};

const ReadCase READ_CASES[] = {
    {"no file", nullptr, {}},
    {"a JSON object", R"({"type":"H","dims":[600,250,12,22,13]})", {}},
    {"not JSON", "[{\"type\":\"H\",\"dims\":[600,", {}},
    {"three good entries", R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"I","dims":[320,160,9,14,13,6.5]},
        {"type":"H","dims":[700,250,14,25,18]}])",
     {A, B, C}},
    {"second has a text dimension", R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"I","dims":[320,"abc",9,14,13,6.5]},
        {"type":"H","dims":[700,250,14,25,18]}])",
     {A, C}},
    {"second has another type", R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"C","dims":[320,160,9,14,13]},
        {"type":"H","dims":[700,250,14,25,18]}])",
     {A, C}},
    {"second is not an object", R"([{"type":"H","dims":[600,250,12,22,13]},17,{"type":"H","dims":[700,250,14,25,18]}])",
     {A, C}},
    {"second lacks dims", R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"I"},{"type":"H","dims":[700,250,14,25,18]}])",
     {A, C}},
    {"too few dimensions", R"([{"type":"H","dims":[600,250,12,22]},{"type":"I","dims":[320,160,9,14,13]},
        {"type":"H","dims":[700,250,14,25,18]}])",
     {C}},
    {"a null and a boolean dimension", R"([{"type":"H","dims":[600,250,null,22,13]},{"type":"H","dims":[600,250,true,22,13]},
        {"type":"H","dims":[700,250,14,25,18]}])",
     {C}},
    // The JSON reader refuses a number beyond the range of a double: the whole file is damaged.
    {"a number too large for a double", R"([{"type":"H","dims":[600,250,12,22,1e999]},{"type":"H","dims":[700,250,14,25,18]}])",
     {}},
    {"numbers written as texts", R"([{"type":"H","dims":["600","250","12","22","13"]}])", {A}},
};

struct ReadFile : CustomFixture, ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFile, KeepsEveryUsableEntryInOrder) {
    if (GetParam().content) other_window_writes(GetParam().content);
    EXPECT_EQ(read_custom_file(custom_path()), GetParam().expected) << GetParam().what;
    EXPECT_EQ(custom_list(), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Custom, ReadFile, ::testing::ValuesIn(READ_CASES));

TEST_F(CustomFixture, ReadOncePerProcess) {
    other_window_writes(R"([{"type":"H","dims":[600,250,12,22,13]}])");
    EXPECT_EQ(custom_list(), std::vector<Member>{A});
    other_window_writes("[]");
    EXPECT_EQ(custom_list(), std::vector<Member>{A});
}

TEST_F(CustomFixture, RegisteringWritesTheWholeListInTheFilesForm) {
    ASSERT_TRUE(register_custom(A));
    EXPECT_EQ(test::read_bytes(custom_path()),
              QByteArray("[\n {\n  \"type\": \"H\",\n  \"dims\": [\n   600.0,\n   250.0,\n   12.0,\n   22.0,\n   13.0\n  ]\n }\n]"));
    ASSERT_TRUE(register_custom(B));
    EXPECT_EQ(custom_list(), (std::vector<Member>{A, B}));
    EXPECT_EQ(read_custom_file(custom_path()), (std::vector<Member>{A, B}));
}

// Fault: a second crane window overwrote the sections the first one registered.
TEST_F(CustomFixture, TwoWindowsChangesAreBothKept) {
    EXPECT_TRUE(custom_list().empty());                                // this window read no file
    other_window_writes(R"([{"type":"H","dims":[600,250,12,22,13]}])");  // the other registers A
    ASSERT_TRUE(register_custom(B));                                   // this one registers B
    EXPECT_EQ(read_custom_file(custom_path()), (std::vector<Member>{A, B}));
    EXPECT_EQ(custom_list(), (std::vector<Member>{A, B}));

    // The other window registers C on the file it last saw, then this one deletes A.
    other_window_writes(R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"I","dims":[320,160,9,14,13,6.5]},
        {"type":"H","dims":[700,250,14,25,18]}])");
    ASSERT_TRUE(delete_custom("H-600x250x12x22"));
    EXPECT_EQ(read_custom_file(custom_path()), (std::vector<Member>{B, C}));
    EXPECT_EQ(custom_list(), (std::vector<Member>{B, C}));
}

// Fault: reading stopped at the first malformed entry and the next save dropped the rest.
TEST_F(CustomFixture, AChangeKeepsEveryOtherEntryOfTheFile) {
    other_window_writes(R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"C","dims":[1,2,3]},
        {"type":"I","dims":[320,160,9,14,13,6.5]}])");
    EXPECT_EQ(custom_list(), (std::vector<Member>{A, B}));
    ASSERT_TRUE(register_custom(C));
    const ojson f = file();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1], ojson::parse(R"({"type":"C","dims":[1,2,3]})"));  // kept as it was
    EXPECT_EQ(custom_list(), (std::vector<Member>{A, B, C}));
    ASSERT_TRUE(delete_custom("I-320×160×9×14×13"));
    EXPECT_EQ(file().size(), 3u);
    EXPECT_EQ(custom_list(), (std::vector<Member>{A, C}));
}

TEST_F(CustomFixture, RegisteringALabelTheFileHasAddsNothing) {
    ASSERT_TRUE(register_custom(A));
    // Same label (r is not part of it).
    ASSERT_TRUE(register_custom({"H", {600, 250, 12, 22, 20}}));
    EXPECT_EQ(custom_list(), std::vector<Member>{A});
    EXPECT_EQ(file().size(), 1u);
}

TEST_F(CustomFixture, DeleteRemovesEveryEntryWithTheLabel) {
    other_window_writes(R"([{"type":"H","dims":[600,250,12,22,13]},{"type":"H","dims":[700,250,14,25,18]},
        {"type":"H","dims":[600,250,12,22,20]}])");
    ASSERT_TRUE(delete_custom("H-600x250x12x22"));
    EXPECT_EQ(custom_list(), std::vector<Member>{C});
    EXPECT_EQ(read_custom_file(custom_path()), std::vector<Member>{C});
    // A label that is not registered changes nothing.
    ASSERT_TRUE(delete_custom("H-1x1x1x1"));
    EXPECT_EQ(custom_list(), std::vector<Member>{C});
}

TEST_F(CustomFixture, AFailedWriteIsReportedAndTheProcessKeepsTheSection) {
    // The settings folder cannot be made: APPDATA names a file.
    const QString blocker = QDir(settings.appdata()).filePath("not_a_folder");
    ASSERT_TRUE(test::write_bytes(blocker, "x"));
    test::ScopedEnv appdata("APPDATA", blocker);
    EXPECT_FALSE(register_custom(A));
    EXPECT_EQ(custom_list(), std::vector<Member>{A});
    EXPECT_EQ(labels(custom_list()), std::vector<std::string>{"H-600x250x12x22"});
}

}  // namespace
