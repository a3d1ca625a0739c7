/*
 * Checks how data files are written, read back and refused, and where the settings folder lies.
 * Most tests put bytes on disk in a temporary folder with save_bytes or write_json_file, then look
 * at them through read_envelope or as raw bytes. The parameterised JsonText suite skips the disk
 * and gives bytes straight to parse_json_bytes. Two tests make a save fail, by folder permissions
 * and by a file-size limit, and both must undo that process or folder state before they end.
 */
#include "core/data_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <csignal>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>  // the file-size limit below exists on POSIX systems only
#endif

#include "core/settings_dir.h"
#include "tests/support/test_core.h"

using namespace torvi;

TEST(DataFile, WritesIndentOneKeepsOrderAndNonAscii) {
    QTemporaryDir d;
    const QString p = d.filePath("a.rcb");
    ojson j = ojson::object();
    j["app"] = "ZIDoru";
    j["version"] = 1;
    j["cases"] = ojson::array({ojson{{"title", "サンプル"}, {"z", 3.0}, {"a", 3}, {"empty", ojson::array()}}});
    write_json_file(p, j, 1);
    // Compared byte for byte: 3.0 keeps its point while the integer 3 has none, an empty array
    // stays on one line as [], and no newline follows the last brace.
    EXPECT_EQ(test::read_bytes(p).toStdString(),
              "{\n \"app\": \"ZIDoru\",\n \"version\": 1,\n \"cases\": [\n  {\n   \"title\": \"サンプル\",\n"
              "   \"z\": 3.0,\n   \"a\": 3,\n   \"empty\": []\n  }\n ]\n}");
    ojson back = read_envelope(p);
    EXPECT_EQ(back, j);
    EXPECT_EQ(back["cases"][0].begin().key(), "title");  // order kept
}

TEST(DataFile, EnvelopeRefusals) {
    QTemporaryDir d;
    // In turn: a top level that is no object, an empty case list, a list that is no array, a case
    // that is no object, text cut short, and no list at all.
    const char* bad[] = {"[1,2]", "{\"cases\": []}", "{\"cases\": 3}", "{\"cases\": [1]}", "{\"cases\": [", "{}"};
    for (const char* text : bad) {
        const QString p = d.filePath("x.json");
        ASSERT_TRUE(save_bytes(p, text));
        EXPECT_THROW(read_envelope(p), std::runtime_error) << text;
    }
    EXPECT_THROW(read_envelope(d.filePath("missing.json")), std::runtime_error);
}

// What a reader says of text it cannot take: the reason in Japanese, with the place where reading
// stopped, and never the raw bytes (they may not be UTF-8 and could not be shown or written).
namespace {

struct JsonTextCase {
    const char* name;
    QByteArray text;
    const char* message;  // empty: reads
};

class JsonText : public ::testing::TestWithParam<JsonTextCase> {};

TEST_P(JsonText, RefusesWithItsReason) {
    const JsonTextCase& c = GetParam();
    // Rows with an empty message must read, so nothing after this branch applies to them.
    if (!*c.message) {
        EXPECT_NO_THROW(parse_json_bytes(c.text)) << c.name;
        return;
    }
    try {
        parse_json_bytes(c.text);
        ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
}

// deep(3) gives "[[[]]]", so `levels` is the exact nesting depth, with the innermost array empty.
QByteArray deep(int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); }

}  // namespace

// Texts holding zero bytes pass their length, since a C string would end at the first zero. Places
// count characters, not bytes: in "stray byte" the second line holds a blank, a quote and 題 (three
// bytes, one character), so the bad byte is the 4th. The rows at 63, 64 and 65 levels fix the
// limit on both sides.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonText,
    ::testing::Values(
        JsonTextCase{"plain", R"({"a": [1, "題"]})", ""},
        JsonTextCase{"bom", QByteArray("\xEF\xBB\xBF{\"a\": 1}"), ""},
        JsonTextCase{"utf16", QByteArray("\xFF\xFE{\0}\0", 6), "UTF-8 のテキストではありません（UTF-16 で書かれています）"},
        JsonTextCase{"utf16 without mark", QByteArray("{\0\"\0a\0", 6), "UTF-8 のテキストではありません（1 行 2 文字目）"},
        JsonTextCase{"stray byte", QByteArray("{\n \"題\xFF\": 1}"), "UTF-8 のテキストではありません（2 行 4 文字目）"},
        JsonTextCase{"surrogate", QByteArray("\"\xED\xA0\x80\""), "UTF-8 のテキストではありません（1 行 2 文字目）"},
        JsonTextCase{"overlong", QByteArray("\"\xC0\xAF\""), "UTF-8 のテキストではありません（1 行 2 文字目）"},
        JsonTextCase{"cut short", QByteArray("\"\xE9\xA1"), "UTF-8 のテキストではありません（1 行 2 文字目）"},
        JsonTextCase{"syntax", "{\n  \"題\": 1,\n  x\n}", "JSON の書式が正しくありません（3 行 3 文字目）"},
        JsonTextCase{"empty", "", "JSON の書式が正しくありません（1 行 1 文字目）"},
        JsonTextCase{"63 levels", deep(63), ""},
        JsonTextCase{"64 levels", deep(64), ""},
        JsonTextCase{"65 levels", deep(65), "入れ子が深すぎます（64 段まで）"},
        JsonTextCase{"100000 levels", deep(100000), "入れ子が深すぎます（64 段まで）"}));

TEST(DataFile, EnvelopeCapsCases) {
    QTemporaryDir d;
    const QString p = d.filePath("many.rcb");
    QByteArray text = "{\"cases\": [{}";
    // Starts at 1 because the text already holds one case. The array stays open, so the same
    // prefix can be closed at exactly MAX_CASES or given one case more.
    for (size_t i = 1; i < MAX_CASES; ++i) text += ",{}";
    ASSERT_TRUE(save_bytes(p, text + "]}"));
    EXPECT_EQ(read_envelope(p)["cases"].size(), MAX_CASES);
    ASSERT_TRUE(save_bytes(p, text + ",{}]}"));
    try {
        read_envelope(p);
        ADD_FAILURE() << "more than MAX_CASES cases were read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "検討データが多すぎます（10000 件まで）");
    }
}

TEST(DataFile, FailedSaveLeavesTheOldFileIntact) {
    QTemporaryDir d;
    const QString sub = d.filePath("ro");
    QDir().mkpath(sub);
    const QString p = QDir(sub).filePath("keep.json");
    ASSERT_TRUE(save_bytes(p, "old contents"));
    // A read-only folder refuses the temporary file, so the write fails before touching p.
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString err;
    const bool ok = save_bytes(p, "new contents", &err);
    // Write permission comes back before the skip below can leave the test, as QTemporaryDir could
    // not otherwise delete the file inside.
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (ok) GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(test::read_bytes(p), QByteArray("old contents"));
    EXPECT_THROW(
        {
            QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            try {
                write_json_file(p, ojson{{"a", 1}}, 1);
            } catch (...) {
                // Restored before rethrowing: the folder becomes removable again, and EXPECT_THROW
                // still sees the exception.
                QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                throw;
            }
        },
        std::runtime_error);
}

#if __has_include(<sys/resource.h>)
TEST(DataFile, WriteFailingMidwayLeavesTheOldFileIntact) {
    // A file-size limit makes the write fail part way, for any user (root included).
    QTemporaryDir d;
    const QString p = d.filePath("keep.rcb");
    ASSERT_TRUE(save_bytes(p, "old contents"));
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // code under test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit drops, so an ordinary user may raise it again afterwards. 64 bytes hold
    // the 12 old ones but not the 4096 new ones.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    QString err;
    const bool ok = save_bytes(p, QByteArray(4096, 'x'), &err);
    bool threw = false;
    try {
        write_json_file(p, ojson{{"big", std::string(4096, 'y')}}, 1);
    } catch (const std::runtime_error&) {
        threw = true;
    }
    // The limit covers the whole process, including a report file the test runner may write. That
    // is why the results are kept in ok and threw and checked only after this line.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "ファイルが大きすぎます：" + p);  // said in the user's words, not "Unknown error"
    EXPECT_TRUE(threw);
    EXPECT_EQ(test::read_bytes(p), QByteArray("old contents"));
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{"keep.rcb"});  // no stray temporary
}
#endif

TEST(SettingsDir, FollowsAppdataThenHome) {
    test::TempSettings s;
    EXPECT_EQ(settings_dir(), QDir(s.appdata()).filePath("TORVI"));
    // With APPDATA unset the next call must give another folder, so settings_dir cannot keep its
    // first answer. Declared after s, this object is also destroyed before it.
    test::ScopedEnv no_appdata("APPDATA", std::nullopt);
    EXPECT_EQ(settings_dir(), QDir(s.home()).filePath(".torvi/TORVI"));
    EXPECT_TRUE(ensure_settings_dir());
    EXPECT_TRUE(QDir(settings_dir()).exists());
}

TEST(TypedGetters, NeverInsert) {
    const ojson o{{"n", 2.5}, {"s", "3"}, {"b", true}, {"t", "x"}};
    // The text "3" reads as 3, while "x" does not read and gives the fallback 7, just as a missing
    // key gives 9.
    EXPECT_EQ(get_number(o, "n", 0), 2.5);
    EXPECT_EQ(get_number(o, "s", 0), 3.0);
    EXPECT_EQ(get_number(o, "t", 7), 7.0);
    EXPECT_EQ(get_number(o, "missing", 9), 9.0);
    EXPECT_TRUE(get_bool(o, "b", false));
    EXPECT_EQ(get_string(o, "t"), "x");
    EXPECT_EQ(o.size(), 4u);
}
