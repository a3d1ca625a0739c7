/*
 * Looks for a newer build at start, downloads it and puts it in place of the running executable.
 * check_and_update() drives the sequence: it removes the previous leftover, fetches the manifest,
 * lets decide() judge it, downloads to a ".new" file while hashing, and swaps by renaming only
 * when the digest matches the manifest's. Network work runs on a worker thread while the GUI
 * thread polls and keeps the splash painted. Failures from the download on become a notice text
 * and this process goes on. TORVI_UPDATED in the restarted process's environment keeps it from
 * updating again.
 */
#include "launcher/updater.h"

#include "common/theme.h"
#include "launcher/site_settings.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/build_cfg.h"
#include "core/data_file.h"
#include "launcher/startup.h"
#include "launcher/suite.h"
#include "launcher/tool_mode.h"
#include "platform/os.h"


namespace torvi::updater {

QString site_url() { return site::SITE_URL(); }

QString UPDATE_URL() { return site_url() + "/torvi/update.json"; }

const char* const UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) TORVI-Updater";

std::vector<unsigned long long> _ver(const QString& v) { return suite::ver(v); }

// ---------------------------------------------------------------------------------------------
// Manifest

namespace {

// A manifest value as text: strings as they are, numbers in their shortest form.
QString value_text(const ojson& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // A bare 1.10 in the JSON is a number and comes out as 1.1; the string "1.10" keeps its zero.
    // Other types count as missing.
    if (it->is_number()) return QString::fromStdString(it->dump());
    return {};
}

}  // namespace

// Empty means the body is not a JSON object. An object with missing or mistyped fields is still a
// Manifest with those fields empty, and decide() turns it down when version, url or sha256 is
// empty.
Fetched manifest_from_body(const QByteArray& body) {
    Fetched f;
    ojson doc;
    try {
        doc = parse_json_bytes(body);
    } catch (const std::exception&) {
        f.kind = Fetched::Empty;  // not UTF-8 JSON
        return f;
    }
    if (!doc.is_object()) {
        f.kind = Fetched::Empty;
        return f;
    }
    f.kind = Fetched::Manifest;
    f.version = value_text(doc, "version");
    f.url = doc.contains("url") && doc["url"].is_string() ? QString::fromStdString(doc["url"].get<std::string>()) : QString();
    // Lower case matches the output of toHex() in _download(), since check_and_update() compares
    // the two as plain text.
    f.sha256 = doc.contains("sha256") && doc["sha256"].is_string()
                   ? QString::fromStdString(doc["sha256"].get<std::string>()).toLower()
                   : QString();
    if (auto it = doc.find("size"); it != doc.end()) {
        if (it->is_number_integer() || it->is_number_unsigned()) f.size = QString::fromStdString(it->dump());
        else if (it->is_string()) {
            const QString t = QString::fromStdString(it->get<std::string>()).trimmed();
            bool ok = false;
            t.toULongLong(&ok);
            // toULongLong() accepts a leading plus, so "+500" needs its own test; " 500 " has been
            // trimmed and is kept as "500".
            if (ok && !t.startsWith('+')) f.size = t;
        }
    }
    return f;
}

Fetched _fetch_json(const QString& url, int timeout_ms) {
    if (!address_allowed(url)) return Fetched{Fetched::Offline, {}, {}, {}, {}};
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UA));
    req.setRawHeader("Cache-Control", "no-cache");
    req.setTransferTimeout(timeout_ms);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(req));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit finished() again, and the loop would never
    // quit.
    if (!reply->isFinished()) loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is tested first because Qt also reports a 404 as an error; the other order would
    // call an answering server Offline.
    if (status.isValid() && status.toInt() >= 400) return Fetched{Fetched::Empty, {}, {}, {}, {}};
    if (reply->error() != QNetworkReply::NoError) return Fetched{Fetched::Offline, {}, {}, {}, {}};
    return manifest_from_body(reply->readAll());
}

// Gives no action unless the manifest is complete and strictly newer. The updated_restart test
// breaks a loop: a new build that still reported the old version would otherwise download and
// restart again without end. dev is tested before packaged, so it also silences the notice that an
// unpackaged run would show.
Decision decide(const Fetched& f, const QString& current_version, bool packaged, bool dev, bool updated_restart) {
    if (f.kind != Fetched::Manifest) return {};
    if (f.version.isEmpty() || f.url.isEmpty() || f.sha256.isEmpty()) return {};
    if (suite::compare_versions(f.version, current_version) <= 0) return {};
    if (updated_restart) return {};
    if (dev) return {};
    if (!packaged)
        return {Decision::Notice, "新しいバージョン " + f.version + " があります（ソースから実行中のため更新しません）"};
    return {Decision::Download, {}};
}

// ---------------------------------------------------------------------------------------------
// Texts

QString group_digits(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    // For 1234567 commas go in at 4 and then at 1, giving 1,234,567; working from the right keeps
    // the remaining positions valid. Three digits start at 0 and get none.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ',');
    return n < 0 ? "-" + digits : digits;
}

QString download_line(const QString& latest, qint64 received, qint64 total) {
    if (total > 0) {
        // Integer division rounds down: 3,000,000 of 8,000,000 bytes shows 37%. A total of 0 means
        // the length is unknown, and the line then has no percentage.
        const qint64 p = received * 100 / total;
        return "バージョン " + latest + " をダウンロードしています（" + QString::number(p) + "%）";
    }
    return "バージョン " + latest + " をダウンロードしています";
}

QString download_failed_text(const QString& why, const QString& url) {
    return "ダウンロードできませんでした（" + why + "：" + url + "）";
}

QString digest_mismatch_text(qint64 received, const QString& size) {
    QString got = "受信 " + group_digits(received) + " バイト";
    if (!size.isEmpty()) got += "／公開 " + group_digits(size.toLongLong()) + " バイト";
    return "ダウンロードしたファイルが正しくありません（" + got +
           "）。公開した TORVI.exe と update.json が同じビルドのものか確認してください";
}

QString swap_failed_text(const QString& kind, const QString& code) {
    QString detail = kind;
    if (!code.isEmpty()) detail += " " + code;
    return "更新できませんでした（TORVI.exe のフォルダに書き込めません：" + detail + "）";
}

QString error_kind(const std::error_code& ec) {
    const std::error_condition c = ec.default_error_condition();
    if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted) return "PermissionError";
    if (c == std::errc::no_such_file_or_directory) return "FileNotFoundError";
    if (c == std::errc::file_exists) return "FileExistsError";
    if (c == std::errc::is_a_directory) return "IsADirectoryError";
    return "OSError";
}

// ---------------------------------------------------------------------------------------------
// Download

DownloadError::DownloadError(const QString& why) : std::runtime_error(why.toStdString()), why_(why) {}

// Both _fetch_json() and _download() ask this before sending anything, so the address inside the
// manifest is held to the same rule as the manifest's own. A relative address or one without a
// host is refused before the scheme is looked at.
bool address_allowed(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") return true;
#ifdef TORVI_UPDATER_LOOPBACK_HTTP
    // Test builds only: the local test server speaks plain http on the loopback interface.
    if (scheme == "http") {
        const QHostAddress host(url.host());
        return !host.isNull() && host.isLoopback();
    }
#endif
    return false;
}

namespace {

QString network_error_why(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) return "HTTP " + QString::number(status.toInt());
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(reply->error()));
    const QString kind = key ? QString::fromLatin1(key) : QStringLiteral("NetworkError");
    return (kind + " " + reply->errorString().left(120)).trimmed();
}

}  // namespace

QString _download(const QString& url, const QString& dest, const Progress& progress, qint64* received_out,
                  int timeout_ms) {
    if (!address_allowed(url)) throw DownloadError(QStringLiteral("https ではないアドレス"));

    // QSaveFile writes to a temporary file and gives it the name `dest` only at commit(), so a
    // throw before that leaves no partial file there.
    QSaveFile file(dest);
    if (!file.open(QIODevice::WriteOnly)) throw DownloadError(("OSError " + file.errorString().left(120)).trimmed());

    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UA));
    req.setTransferTimeout(timeout_ms);
    // Redirects are followed only to https (or to the same scheme), never downgraded.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(req));

    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Holds bytes until a full CHUNK is there: with two and a half chunks waiting, drain(false)
    // takes two and keeps the half for the next round or for drain(true).
    QByteArray pending;
    qint64 received = 0;
    QString write_error;
    auto http_error = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 400;
    };
    auto total = [&]() -> qint64 {
        const QVariant v = reply->header(QNetworkRequest::ContentLengthHeader);
        return v.isValid() ? v.toLongLong() : 0;
    };
    auto take = [&](const QByteArray& chunk) {
        if (!write_error.isEmpty()) return;
        // A short write is recorded and the transfer aborted, which also ends the event loop
        // through finished(). The chunk is then neither hashed nor counted, so digest and count
        // cover what the file accepted.
        if (file.write(chunk) != chunk.size()) {
            write_error = ("OSError " + file.errorString().left(120)).trimmed();
            reply->abort();
            return;
        }
        hash.addData(chunk);
        received += chunk.size();
        if (progress) progress(received, total());
    };
    auto drain = [&](bool all) {
        pending.append(reply->readAll());
        while (pending.size() >= CHUNK && write_error.isEmpty()) {
            take(pending.left(CHUNK));
            pending.remove(0, CHUNK);
        }
        if (all && !pending.isEmpty()) {
            take(pending);
            pending.clear();
        }
    };

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!http_error()) drain(false);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();

    // Tested first, because abort() leaves the reply with a cancel error of its own, which would
    // hide the disk error.
    if (!write_error.isEmpty()) throw DownloadError(write_error);
    if (http_error() || reply->error() != QNetworkReply::NoError) throw DownloadError(network_error_why(reply.get()));
    drain(true);
    if (!write_error.isEmpty()) throw DownloadError(write_error);
    if (!file.commit()) throw DownloadError(("OSError " + file.errorString().left(120)).trimmed());
    if (received_out) *received_out = received;
    return QString::fromLatin1(hash.result().toHex());
}

// ---------------------------------------------------------------------------------------------
// Swap and restart

SwapError::SwapError(const QString& k, const QString& c)
    : std::runtime_error((k + " " + c).toStdString()), kind(k), code(c) {}

Process this_process(const QStringList& args) {
    Process p;
    p.exe_path = QCoreApplication::applicationFilePath();
    p.args = args;
    // Renames within the executable's folder, replacing the target, never copying over it.
    p.rename = platform::replace_file;
    p.start = platform::start_detached;
    p.exit = [](int status) { std::_Exit(status); };
    return p;
}

// Windows lets a running executable be renamed but not overwritten, so it is moved aside to ".old"
// first and the new file then takes its name. A failed first rename leaves the executable in
// place; a failed second one moves the old build back before throwing. A failed start is not
// undone: the new build keeps the name and the old one stays as ".old".
void _swap_and_restart(const QString& new_path, const ChildEnv& child_env, const Process& proc) {
    const QString exe = proc.exe_path;
    const QString old = exe + ".old";
    QFile::remove(old);
    const QFileDevice::Permissions perms = QFile::permissions(exe);
    auto fail = [](const std::error_code& ec) {
        throw SwapError(error_kind(ec), ec.value() ? QString::number(ec.value()) : QString());
    };
    if (std::error_code ec = proc.rename(exe, old)) fail(ec);
    if (std::error_code ec = proc.rename(new_path, exe)) {
        proc.rename(old, exe);
        fail(ec);
    }
    platform::restore_permissions(exe, perms);  // the download has no executable bit
    const QProcessEnvironment env = child_env({{"TORVI_UPDATED", "1"}});
    if (!proc.start(exe, proc.args, env, QFileInfo(exe).absolutePath())) throw StartError();
    proc.exit(0);
}

// The process that made the swap was itself running from this file, so a later start removes it. A
// failed removal is ignored and tried again at the next start.
void cleanup_old(const QString& exe_path, bool packaged) {
    if (!packaged) return;
    const QString old = exe_path + ".old";
    if (QFileInfo::exists(old)) QFile::remove(old);
}

// ---------------------------------------------------------------------------------------------
// Splash window

namespace {
using theme::AI;
using theme::NEZUMI;
using theme::SHIRO;
using theme::SUMI;

QFont ui_font(int pt, bool bold = false) {
    QFont f;
    f.setFamilies({"Yu Gothic UI", "Noto Sans CJK JP"});
    f.setPointSize(pt);
    f.setBold(bold);
    return f;
}

QLabel* line(QWidget* parent, const QString& text, const QFont& font, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(font);
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}
}  // namespace

Splash::Splash(const QString& title)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName("splash");
    // A QWidget subclass paints its style sheet background only with this attribute; the 2 pixel
    // margin below then shows as a border round the box.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("#splash { background: %1; } #splash_box { background: %2; }").arg(AI, SHIRO));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* box = new QFrame(this);
    box->setObjectName("splash_box");
    outer->addWidget(box);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(28, 18, 28, 18);
    v->setSpacing(0);
    v->addWidget(line(box, title, ui_font(14, true), AI));
    v->addSpacing(6);
    main_ = line(box, QStringLiteral("更新中…"), ui_font(11), SUMI);
    v->addWidget(main_);
    v->addSpacing(2);
    sub_ = line(box, QStringLiteral("更新を確認しています"), ui_font(9), NEZUMI);
    // Reserves room for about 44 average characters, so changing messages within that length leave
    // the window's width alone.
    sub_->setMinimumWidth(QFontMetrics(sub_->font()).averageCharWidth() * 44);
    v->addWidget(sub_);

    // The size must be settled before centring: on a 1920 wide screen a 400 wide splash goes to x
    // = (1920 - 400) / 2 = 760.
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void Splash::set(const QString& text, const QString& sub) {
    main_->setText(text);
    sub_->setText(sub);
    repaint();
}

QString Splash::text() const { return main_->text(); }
QString Splash::sub() const { return sub_->text(); }

// ---------------------------------------------------------------------------------------------
// The check

Options default_options(const QStringList& args) {
    Options o;
    o.update_url = UPDATE_URL();
    o.packaged = build_cfg::packaged();
    o.dev = build_cfg::dev();
    o.proc = this_process(args);
    return o;
}

namespace {

// Runs `work` on a background thread while the GUI thread keeps the splash responsive,
// polling every `poll_ms`; `tick` runs on the GUI thread at each poll.
template <class Work, class Tick>
void run_polled(Work&& work, int poll_ms, Tick&& tick) {
    // `work` must not throw, since nothing here catches on the worker thread and the flag would
    // stay unset; both callers catch everything inside it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThread> thread(QThread::create([&work, done] {
        work();
        done->store(true);
    }));
    thread->start();
    while (!done->load()) {
        tick();
        QCoreApplication::processEvents();
        QThread::msleep(poll_ms);
    }
    // The flag is set slightly before the thread ends. Joining keeps the captured references valid
    // for as long as they are used and completes the plain results the caller reads next.
    thread->wait();
    tick();
}

}  // namespace

Result check_and_update(const QString& current_version, const ChildEnv& child_env, const Options& opt) {
    cleanup_old(opt.proc.exe_path, opt.packaged);

    Splash splash;
    auto show_splash = [&](const QString& text, const QString& sub) {
        splash.set(text, sub);
        QCoreApplication::processEvents();
        if (opt.on_splash) opt.on_splash(splash);
    };
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();
    if (opt.on_splash) opt.on_splash(splash);

    Fetched fetched;
    run_polled(
        [&] {
            try {
                fetched = _fetch_json(opt.update_url, opt.fetch_timeout_ms);
            } catch (...) {
                fetched = Fetched{Fetched::Offline, {}, {}, {}, {}};
            }
        },
        30, [] {});

    const bool updated_restart = qEnvironmentVariable("TORVI_UPDATED") == "1";
    const Decision d = decide(fetched, current_version, opt.packaged, opt.dev, updated_restart);
    if (d.action != Decision::Download) {
        splash.close();
        return {false, d.action == Decision::Notice ? d.notice : QString()};
    }

    const QString latest = fetched.version;
    // Beside the executable, so the swap is a rename within one folder.
    const QString new_path = opt.proc.exe_path + ".new";
    show_splash("更新中…", download_line(latest, 0, 0));

    // Shared with the download thread: the counts, and the digest or the error.
    std::atomic<qint64> received{0}, total{0};
    // Plain variables are enough here because the GUI thread reads them only after run_polled()
    // has joined the worker; the atomic counts are read during the transfer.
    QString digest, error;
    qint64 got = 0;
    run_polled(
        [&] {
            try {
                digest = _download(fetched.url, new_path,
                                   [&](qint64 r, qint64 t) {
                                       received.store(r);
                                       total.store(t);
                                   },
                                   &got, opt.download_timeout_ms);
            } catch (const DownloadError& e) {
                error = download_failed_text(e.why(), fetched.url);
            } catch (const std::exception& e) {
                error = download_failed_text(("Error " + QString::fromUtf8(e.what()).left(120)).trimmed(), fetched.url);
            } catch (...) {
                error = download_failed_text(QStringLiteral("Error"), fetched.url);
            }
        },
        50,
        [&, last = QString()]() mutable {
            const QString sub = download_line(latest, received.load(), total.load());
            // Polls come every 50 ms, but the splash is redrawn only when the text changes, so
            // 37.1% and 37.9% cause one redraw.
            if (sub != last) {
                last = sub;
                show_splash("更新中…", sub);
            }
        });

    if (error.isEmpty() && digest != fetched.sha256) error = digest_mismatch_text(got, fetched.size);

    if (error.isEmpty()) {
        show_splash("更新中…", "新しいバージョンに入れ替えています");
        splash.close();
        try {
            _swap_and_restart(new_path, child_env, opt.proc);
            // Reached only when proc.exit returns, which the _Exit set by this_process() does not.
            return {true, {}};
        } catch (const SwapError& e) {
            error = swap_failed_text(e.kind, e.code);
        } catch (const StartError&) {
            // The new build is in place but did not start: this process goes on and the next
            // start runs the new build.
            return {false, "新しいバージョン " + latest + " を起動できませんでした。次回の起動から新しいバージョンになります"};
        }
    }

    // After a mismatch or a failed swap the download is still there; after a failed download this
    // does nothing unless an earlier file was left.
    QFile::remove(new_path);
    if (splash.isVisible()) splash.close();
    return {false, error + "。現在のバージョンで起動します。"};
}

}  // namespace torvi::updater

namespace torvi::startup {

// Joins the updater to tool_mode's environment builder. `notice` may be null and is otherwise
// overwritten, with an empty text when there is nothing to tell; true means the new build was
// started.
bool check_and_update(const QString& version, const QStringList& args, QString* notice) {
    const updater::Result r =
        updater::check_and_update(version, tool_mode::child_env, updater::default_options(args));
    if (notice) *notice = r.notice;
    return r.restarted;
}

}  // namespace torvi::startup
