// Relocation to the per-user programs folder, with the system replaced by recording stand-ins.
#include "launcher/relocate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/test_support.h"

using namespace torvi;
using namespace torvi::relocate;

namespace {

// Runs ensure() on real files in a temporary folder, while the system calls in `env` are lambdas
// that record their arguments. folder_writable and start_ok choose what two of them answer. The
// lambdas capture `this`, so `env` must not be used after the fixture is gone.
class Relocation : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString from, exe, dest;
    Env env;
    // False by default, so that a test which changes nothing gets a relocation.
    bool folder_writable = false;
    std::vector<QString> probed;
    std::vector<std::pair<QString, QString>> shortcuts, messages;
    struct Start {
        QString program;
        QStringList args;
        QString cwd;
    };
    std::vector<Start> starts;
    bool start_ok = true;
    std::vector<int> exits;
    std::vector<std::map<QString, QString>> env_requests;
    // Records the variables asked for on top of the normal environment; the empty result is enough
    // because no process is started.
    ChildEnv child_env = [this](const std::map<QString, QString>& extra) {
        env_requests.push_back(extra);
        return QProcessEnvironment();
    };

    // Sets up the case in which every condition for relocating holds; each test then changes what
    // it is about.
    void SetUp() override {
        from = root.filePath("Program Files/Build");
        QDir().mkpath(from);
        exe = from + "/torvi-build.exe";
        EXPECT_TRUE(test::write_bytes(exe, "the build"));
        // Kept with native separators, as the message shows it. The tests convert it back before
        // they touch files.
        dest = QDir::toNativeSeparators(root.filePath("Local/Programs/TORVI"));
        env.windows = true;
        env.packaged = true;
        env.exe_path = exe;
        env.args = {"plan.rcb"};
        env.dest_dir = dest;
        env.writable = [this](const QString& f) {
            probed.push_back(f);
            return folder_writable;
        };
        env.make_shortcut = [this](const QString& t, const QString& n) {
            shortcuts.emplace_back(t, n);
            return false;  // a failed shortcut does not stop the relocation
        };
        env.message = [this](const QString& t, const QString& m) { messages.emplace_back(t, m); };
        env.start = [this](const QString& p, const QStringList& a, const QProcessEnvironment&, const QString& c) {
            starts.push_back({p, a, c});
            return start_ok;
        };
        // Only records the status, so ensure() returns and the test can check what it did.
        env.exit = [this](int s) { exits.push_back(s); };
    }

    // The copy is named after the application, not after torvi-build.exe.
    QString dest_exe() const { return QDir(QDir::fromNativeSeparators(dest)).filePath("TORVI.exe"); }
    // Probing the folder is not counted, since ensure() may do that before it decides to stay.
    bool did_nothing() const { return shortcuts.empty() && messages.empty() && starts.empty() && exits.empty(); }
};

}  // namespace

TEST_F(Relocation, DecisionTable) {
    struct Case {
        const char* what;
        bool windows, packaged, writable;
        bool from_dest;  // started from the destination folder (other case, other separators)
        bool relocates;
    };
    // Each of the first four rows breaks one condition and the last breaks none, so a row that
    // fails points to the check concerned.
    const Case cases[] = {
        {"not Windows", false, true, false, false, false},
        {"not packaged", true, false, false, false, false},
        {"writable folder", true, true, true, false, false},
        {"destination folder, not writable", true, true, false, true, false},
        {"folder not writable", true, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy left by an earlier row would upset the check for the file at the end of the loop.
        QDir(QDir::fromNativeSeparators(dest)).removeRecursively();
        shortcuts.clear(), messages.clear(), starts.clear(), exits.clear();
        env.windows = c.windows;
        env.packaged = c.packaged;
        folder_writable = c.writable;
        if (c.from_dest) {
            QDir().mkpath(QDir::fromNativeSeparators(dest));
            // Only the folder is made, not the program, so the file check below still expects no
            // copy.
            env.exe_path = QDir::fromNativeSeparators(dest) + "/TORVI.exe";
            // The same folder in capitals, with backslashes and a trailing one; a plain text
            // comparison would miss it and relocate the program onto itself.
            env.dest_dir = dest.toUpper().replace('/', '\\') + "\\";
        } else {
            env.exe_path = exe;
            env.dest_dir = dest;
        }
        EXPECT_EQ(ensure("TORVI", child_env, env), c.relocates);
        EXPECT_EQ(did_nothing(), !c.relocates);
        EXPECT_EQ(QFileInfo::exists(dest_exe()), c.relocates);
    }
}

TEST_F(Relocation, CopiesThenStartsTheCopy) {
    // A fixed time in the past, so a copy that merely got the current time would fail the
    // comparison below.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        // The inner block closes the file before ensure() copies it, so the time is settled and no
        // handle is open.
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(ensure("TORVI", child_env, env));

    EXPECT_EQ(test::read_bytes(dest_exe()), "the build");
    EXPECT_EQ(QFileInfo(dest_exe()).lastModified(), stamp);
    // Only the finished copy is left: no temporary file beside it.
    EXPECT_EQ(QDir(QDir::fromNativeSeparators(dest)).entryList(QDir::Files | QDir::Hidden), QStringList{"TORVI.exe"});
    ASSERT_EQ(shortcuts.size(), 1u);
    // The shortcut may be given either kind of separator, so the path is normalised first.
    EXPECT_EQ(QDir::fromNativeSeparators(shortcuts[0].first), dest_exe());
    EXPECT_EQ(shortcuts[0].second, "TORVI");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "TORVI");
    EXPECT_EQ(messages[0].second, "TORVI を自動更新できる場所に移して起動します。\n\n移動先：" + dest +
                                      "\n次回からはデスクトップの「TORVI」から起動してください。\n"
                                      "（元の torvi-build.exe は削除して構いません）");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, dest_exe());
    // The arguments go on to the copy, so a document opened with the old program opens in the new
    // one.
    EXPECT_EQ(starts[0].args, QStringList{"plan.rcb"});
    EXPECT_EQ(QDir(starts[0].cwd), QDir(QDir::fromNativeSeparators(dest)));
    ASSERT_EQ(env_requests.size(), 1u);
    EXPECT_TRUE(env_requests[0].empty());  // the environment without additions
    // Exactly one exit, with status 0: the old process ends once the copy has started.
    EXPECT_EQ(exits, std::vector<int>{0});
}

// The file already there differs from "the build", so an overwrite would show. It is started as it
// is.
TEST_F(Relocation, EarlierCopyIsKeptAndStarted) {
    QDir().mkpath(QDir::fromNativeSeparators(dest));
    EXPECT_TRUE(test::write_bytes(dest_exe(), "earlier copy"));
    ASSERT_TRUE(ensure("TORVI", child_env, env));
    EXPECT_EQ(test::read_bytes(dest_exe()), "earlier copy");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, dest_exe());
}

TEST_F(Relocation, FailuresLeaveTheLauncherInPlace) {
    // The destination cannot be made (a file stands in its way): no message, no start.
    EXPECT_TRUE(test::write_bytes(root.filePath("Local"), "a file"));
    // With a file named Local, the folders below it cannot be created, so ensure() has to give up
    // before any shortcut, message or start.
    EXPECT_FALSE(ensure("TORVI", child_env, env));
    EXPECT_TRUE(did_nothing());
    // Clears the way so that the second attempt gets past the copy and fails at the start instead.
    QFile::remove(root.filePath("Local"));

    // The copy cannot start: this process goes on.
    start_ok = false;
    EXPECT_FALSE(ensure("TORVI", child_env, env));
    // One attempt and no retry; without an exit the user keeps the running launcher.
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_TRUE(exits.empty());
}

TEST(RelocationHelpers, WriteProbeLeavesNothingBehind) {
    QTemporaryDir dir;
    EXPECT_TRUE(writable(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // A missing folder counts as not writable, and the listing at the end shows that the probe did
    // not create it.
    EXPECT_FALSE(writable(dir.filePath("missing")));
    EXPECT_TRUE(test::write_bytes(dir.filePath("file"), "x"));
    EXPECT_FALSE(writable(dir.filePath("file")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"file"});
}

TEST(RelocationHelpers, InstallDir) {
    test::TempSettings home;
    {
        // Scoped so that this value is gone before the case without LOCALAPPDATA, which falls back
        // to AppData/Local under the home folder.
        test::ScopedEnv local("LOCALAPPDATA", home.dir.filePath("LAD"));
        EXPECT_EQ(QDir::fromNativeSeparators(install_dir("TORVI")), home.dir.filePath("LAD") + "/Programs/TORVI");
    }
    test::ScopedEnv local("LOCALAPPDATA", QString());
    EXPECT_EQ(QDir::fromNativeSeparators(install_dir("TORVI")),
              QDir::cleanPath(QDir::homePath() + "/AppData/Local/Programs/TORVI"));
}

// The last argument selects Windows rules, where case and the kind of slash do not matter. Without
// it case counts, but a trailing slash and a "." step are still ignored.
TEST(RelocationHelpers, SameFolderBySystemRules) {
    EXPECT_TRUE(same_folder("C:/Users/A/AppData/Local/Programs/TORVI", "c:\\users\\a\\appdata\\local\\programs\\torvi\\", true));
    EXPECT_FALSE(same_folder("/home/a/TORVI", "/home/a/torvi", false));
    EXPECT_TRUE(same_folder("/home/a/TORVI/", "/home/a/./TORVI", false));
    // A folder whose name merely begins with the other's is a different folder, which rules out
    // comparing by prefix.
    EXPECT_FALSE(same_folder("C:/Programs/TORVI2", "C:/Programs/TORVI", true));
}

TEST(RelocationHelpers, ShortcutScriptQuotesPaths) {
    // A user name with an apostrophe (or a typographic one) cannot end the quoted path.
    const QString s = shortcut_script("C:/Users/O'Neil/AppData/Local/Programs/TORVI/TORVI.exe", "TORVI");
    // Inside a single-quoted PowerShell string a doubled apostrophe stands for one, so the path
    // arrives unchanged. Slashes become backslashes as well.
    EXPECT_TRUE(s.contains(R"($s.TargetPath = 'C:\Users\O''Neil\AppData\Local\Programs\TORVI\TORVI.exe')")) << s.toStdString();
    EXPECT_TRUE(s.contains(R"($s.WorkingDirectory = 'C:\Users\O''Neil\AppData\Local\Programs\TORVI')"));
    EXPECT_TRUE(s.contains(R"($s.IconLocation = 'C:\Users\O''Neil\AppData\Local\Programs\TORVI\TORVI.exe,0')"));
    EXPECT_TRUE(s.contains("(Join-Path $d 'TORVI.lnk')"));
    // The desktop is asked of the system because it can be redirected away from the user's
    // profile.
    EXPECT_TRUE(s.contains("[Environment]::GetFolderPath('Desktop')"));
    // PowerShell also accepts U+2019 as a single quote, so it has to be doubled in the same way.
    const QString t = shortcut_script(QString::fromUtf8("C:/Users/O\u2019Neil/TORVI.exe"), "TORVI");
    EXPECT_TRUE(t.contains(QString::fromUtf8("'C:\\Users\\O\u2019\u2019Neil\\TORVI.exe'"))) << t.toStdString();
}
