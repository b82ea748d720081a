#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a published or stored row belongs to: one run of one logger of a station. A run is
// one measurement file; its rows count milliseconds from its start.
struct RunInfo {
    QString station;
    QString logger;
    QString run; // the run's name, unique per station (the file's base name)
    QString model;
    QDateTime start;
    int intervalMs = 0;
    QStringList channels;
};

// One row as it leaves the station: its time from the run's start and a value per channel
// in tenths of a degree Celsius, nothing where the logger gave none.
struct PublishedRow {
    quint32 ms = 0;
    std::vector<std::optional<qint32>> tenths;
};

// A channel leaving (begin) or re-entering (end) its band.
struct AlarmEvent {
    int channel = 0; // 0-based
    bool begin = true;
    quint32 ms = 0;
    qint32 tenths = 0;
    qint32 lowerTenths = 0;
    qint32 upperTenths = 0;
};

// The JSON of a row: {"station","logger","run","time" (ISO 8601 with the UTC offset),"ms",
// "values":{channel name: °C or null}}, compact, keys in that order.
QByteArray RowJson(const RunInfo& run, const PublishedRow& row);
// The JSON of an alarm: {"station","logger","run","time","ms","state":"begin"|"end",
// "channel","value","lower","upper"}.
QByteArray AlarmJson(const RunInfo& run, const AlarmEvent& alarm);
// The wall-clock time of a row: the run's start plus the row's milliseconds, with the
// offset the start's zone has at that instant.
QString RowTimeText(const RunInfo& run, quint32 ms);
// An instant as ISO 8601 with milliseconds and its zone's UTC offset at that instant.
QString IsoTimeText(const QDateTime& at);
// "21.5" from 215: tenths as a decimal number with a point, as JSON wants it.
QByteArray TenthsText(qint32 tenths);
// Home Assistant's discovery message for channel `channel` of a logger whose rows and status
// are under `topic`: its topic (homeassistant/sensor/<id>/config) and its JSON.
std::pair<QString, QByteArray> DiscoveryMessage(const RunInfo& run, int channel,
                                                const QString& topic);
// A row message read back (what RowJson wrote): the run it belongs to, with the run's start
// (the row's wall-clock time less its milliseconds) and its channels in the message's
// order. Nothing for a message that is no row.
struct ReceivedRow {
    RunInfo run;
    PublishedRow row;
};
std::optional<ReceivedRow> ParseRowJson(const QByteArray& json);
// A topic level from a name: MQTT's wildcards and separators ("+", "#", "/") and blanks
// become "_", so a channel or logger name can never address other topics.
QString TopicLevel(const QString& name);
