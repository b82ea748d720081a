#pragma once

#include "publish/mqtt_publisher.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One logger a station runs.
struct StationLogger {
    QString name;
    int line = 0;          // where its section begins, for messages
    quint8 type = 2;       // 0 USB-Zolt 318.10, 1 USB-Zolt 318.14, 2 the serial logger
    QString port;          // serial: "COMn" or a device path
    int intervalMs = 1000; // USB loggers; the serial one keeps its own
    QStringList channels;  // names by channel, in order; missing ones keep the logger's
    QString reference;     // .mref file of the band the alarm watches
    std::optional<std::pair<double, double>> band; // a fixed band in °C: lower, upper
};

// What a station runs and where it delivers, read from its INI file.
struct StationConfig {
    Q_DECLARE_TR_FUNCTIONS(StationConfig)

public:
    QString path;
    QString name;
    QString folder; // measurement files; the journals in its ".recovery"
    // A new file each day at midnight (0) or after so many rows.
    int rotateRows = 0;
    std::optional<MqttSettings> mqtt;
    QString topic = QStringLiteral("zolt/{station}/{logger}");
    // Home Assistant's MQTT discovery: each channel appears there as a temperature sensor.
    bool homeAssistant = false;
    QString conninfo; // PostgreSQL; empty: no database
    std::vector<StationLogger> loggers;

    // The topic prefix of one logger, placeholders filled in.
    QString TopicOf(const StationLogger& logger) const;

    // Reads and checks a configuration: nothing, with the problem naming the file's line or
    // the setting, for an unknown section or key, a bad value, a missing logger, or a
    // password file others may read.
    static std::optional<StationConfig> Read(const QString& path, QString* problem);
    static std::optional<StationConfig> Parse(const QString& text, const QString& path,
                                              QString* problem);
};
