#pragma once
// Self-update of the launcher: the update manifest on the product's site, the download of a
// newer build beside the running executable, its SHA-256 check, the swap and the restart.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace torvi::updater {

// The product's web site (a setting; empty when none is set: nothing is checked then).
QString site_url();
// site_url() followed by "/torvi/update.json".
QString UPDATE_URL();
// User agent of all update requests.
extern const char* const UA;
constexpr int TIMEOUT_MS = 5000;            // manifest request
constexpr int DOWNLOAD_TIMEOUT_MS = 30000;  // executable download
constexpr qint64 CHUNK = 262144;            // download chunk, bytes

// Version comparison key (the same rule as the launcher's).
std::vector<unsigned long long> _ver(const QString& v);

// The environment for a restart: this process's environment with the given variables added.
using ChildEnv = std::function<QProcessEnvironment(const std::map<QString, QString>&)>;

// Outcome of the manifest request.
struct Fetched {
    enum Kind { Manifest, Empty, Offline } kind = Offline;
    // The manifest's fields as text, empty when absent or not usable (only for Manifest).
    QString version, url, sha256, size;
};
// Requests `url` (User-Agent UA, Cache-Control no-cache) on the calling thread and reads the
// body as UTF-8 JSON: an object gives Manifest, an HTTP error status, bad JSON or a non-object
// gives Empty, any other failure (an address that is not https included) Offline.
Fetched _fetch_json(const QString& url, int timeout_ms = TIMEOUT_MS);
// The fields of a manifest document (for the JSON reader and the tests).
Fetched manifest_from_body(const QByteArray& body);

// What the update check does with a manifest.
struct Decision {
    enum Action { Nothing, Notice, Download } action = Nothing;
    QString notice;  // for Notice
};
Decision decide(const Fetched& f, const QString& current_version, bool packaged, bool dev, bool updated_restart);

// The download was refused or failed; `why()` is the text quoted in the notice.
class DownloadError : public std::runtime_error {
public:
    explicit DownloadError(const QString& why);
    QString why() const { return why_; }

private:
    QString why_;
};

// An update address (the manifest's and the download's) is accepted only when it is absolute
// https (and, in test builds only, an http address on the loopback interface): the manifest
// names the program that replaces this one, so neither may come over plain http.
bool address_allowed(const QString& url);

// Downloads `url` into `dest` (written whole or not at all), calling progress(received, total)
// after each chunk, total being the Content-Length or 0. Returns the lower-case hex SHA-256 and
// sets *received. Throws DownloadError.
using Progress = std::function<void(qint64 received, qint64 total)>;
QString _download(const QString& url, const QString& dest, const Progress& progress, qint64* received = nullptr,
                  int timeout_ms = DOWNLOAD_TIMEOUT_MS);

// Texts of the check.
QString download_line(const QString& latest, qint64 received, qint64 total);
QString download_failed_text(const QString& why, const QString& url);
QString digest_mismatch_text(qint64 received, const QString& size);
QString swap_failed_text(const QString& kind, const QString& code);
QString group_digits(qint64 n);
// The kind of a file-system error, as it is quoted in the notice.
QString error_kind(const std::error_code& ec);

// How the swap reaches the system: all replaceable by tests.
struct Process {
    QString exe_path;  // the running executable
    QStringList args;  // this process's arguments (after the program name)
    // Renames, replacing the target; returns the error, empty for success.
    std::function<std::error_code(const QString& from, const QString& to)> rename;
    // Starts program with args, environment and working folder; false when it cannot start.
    std::function<bool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                       const QString& cwd)>
        start;
    // Ends the process at once (a test's stand-in returns).
    std::function<void(int status)> exit;
};
// The real process: this executable, std::filesystem rename, a detached start without a
// console, std::_Exit.
Process this_process(const QStringList& args);

// The swap failed with a file-system error.
class SwapError : public std::runtime_error {
public:
    SwapError(const QString& kind, const QString& code);
    QString kind, code;
};
// Thrown when the new build is in place but could not be started.
class StartError : public std::runtime_error {
public:
    StartError() : std::runtime_error("start") {}
};

// Moves the running executable to its ".old" name, the new file to its name, starts it with
// the same arguments and TORVI_UPDATED=1, and ends the process. Throws SwapError (the running
// executable keeps or gets back its name) or StartError.
void _swap_and_restart(const QString& new_path, const ChildEnv& child_env, const Process& proc);

// Deletes the executable left by an earlier update ("<exe>.old") in a packaged build.
void cleanup_old(const QString& exe_path, bool packaged);

// The progress window of the check.
class Splash : public QWidget {
public:
    explicit Splash(const QString& title = QStringLiteral("TORVI"));
    void set(const QString& text, const QString& sub = {});
    QString text() const;
    QString sub() const;

private:
    QLabel* main_ = nullptr;
    QLabel* sub_ = nullptr;
};

struct Options {
    QString update_url;  // UPDATE_URL() by default
    bool packaged = false;
    bool dev = false;
    Process proc;
    int fetch_timeout_ms = TIMEOUT_MS;
    int download_timeout_ms = DOWNLOAD_TIMEOUT_MS;
    // Called with the splash after each change of its lines (tests look at it).
    std::function<void(const Splash&)> on_splash;
};
// The build's own settings and this process.
Options default_options(const QStringList& args);

struct Result {
    bool restarted = false;  // the new build was started and the exit called
    QString notice;          // for the launcher, empty for none
};
// The whole check under the splash window (TORVI_UPDATED is read from the environment).
Result check_and_update(const QString& current_version, const ChildEnv& child_env, const Options& opt);

}  // namespace torvi::updater
