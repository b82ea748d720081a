#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

#include <array>
#include <random>
#include <vector>

// The serial logger's behaviour without the line: answers commands, holds a stored
// measurement and produces the online record stream.
class SimLogger {
public:
    struct Options {
        std::array<int, 6> records{40, 40, 40, 40, 40, 40}; // stored records per channel
        int memIntervalMs = 1000;                           // interval of the stored measurement
        bool gaps = false;  // channel n records only every n-th interval
        double noise = 0;   // chance of line noise before an online record
        double broken = 0;  // chance of a broken record after an online record
        QString dateFormat; // "D?" reply; empty: the locale's short format
        unsigned seed = 1;
        bool freezer = false;    // values follow a freezer curve instead of the warm ramp
        std::vector<int> values; // when set: every channel runs through these degrees
        // Unplugged while reading out: channel unplugChannel sends unplugAfter records, then
        // the logger answers nothing more. 0: never.
        int unplugChannel = 0;
        int unplugAfter = 0;
        // Online records sent before the stream falls silent with the line still open (a
        // pulled cable): -1 never.
        long long onlineRecords = -1;
    };

    explicit SimLogger(const Options& options);

    // One complete command (without its carriage return); returns the bytes to send.
    QByteArray HandleCommand(const QByteArray& command);
    // The next online record with whatever noise and broken records go with it; nothing
    // once the stream has fallen silent.
    QByteArray NextOnlineRecord();

    // Stored record i (0-based) of channel c (1-based): time in ms and whole degrees.
    static int StoredTick(const Options& o, int channel, int i) { return o.gaps ? i * channel : i; }
    static int StoredValue(const Options& o, int channel, int tick) {
        return Value(o, channel, tick);
    }
    // Online record k (0-based) runs through the channels A to F.
    static int OnlineValue(const Options& o, int channel, int round) {
        return Value(o, channel, round);
    }
    // Degrees of channel c at step n: 20+c+(n mod 30); with the freezer curve from 20
    // down to -(18+c) and back within 60 steps, passing 0 on the way; or the given values.
    static int Value(const Options& o, int channel, int n);
    // The three characters of an online record: "023", or "-05" below zero.
    static QByteArray OnlineDigits(int degrees);

private:
    QByteArray Reply(const QString& text) const { return text.toLatin1() + '\r'; }
    QByteArray Noise();

    Options options_;
    std::mt19937 random_;
    long long clockOffsetMs_ = 0;
    long long onlineCount_ = 0;
    bool unplugged_ = false;
};
