#pragma once
// Usage events of the packaged launcher: one Measurement Protocol event per launcher start
// and per tool start, with a random per-PC client id kept in cid.txt. Sent silently.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace torvi::usage {

using Params = std::vector<std::pair<QString, QString>>;

// <APPDATA>/TORVI/cid.txt, or <home>/TORVI/cid.txt when APPDATA is not set or empty.
QString cid_path();
// A new id: a random number below 10^10, ".", and the creation time in whole seconds.
QString make_client_id();
// The id in cid.txt (trimmed), or a new one written there when the file is missing or blank.
// Serialised by one process-wide lock. Throws std::runtime_error when the file cannot be made.
QString client_id();

// The event's request body: client_id, then one event with the given parameters followed by
// app_version, session_id (as text) and engagement_time_msec 1.
QByteArray event_body(const QString& client_id, const QString& event, const Params& params,
                      const QString& version, qint64 session_id);

// Sends one event in the background and returns at once. Nothing is sent (and false returned)
// outside the packaged build, when the measurement id or the API secret is empty, or when the
// client id cannot be had. Failures on the way are silent and the event is lost.
bool send(const QString& event, const Params& params);

// Events sent and not yet answered (for tests).
int in_flight();

}  // namespace torvi::usage
