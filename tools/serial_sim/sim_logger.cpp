/*
 * Simulates the logger's side of the serial protocol: HandleCommand turns one command line into
 * reply bytes, and NextOnlineRecord builds the next record of a stream that cycles through
 * channels A to F. Both take temperatures from Value, which picks given values, a warm ramp or a
 * freezer curve. State kept across calls includes the clock offset from Z=, the stored counts that
 * CLEAR zeroes, the unplugged flag that silences all later commands and the online counter. Noise
 * and broken records draw from one mt19937 seeded by the options, so one seed and one call
 * sequence always repeat the same bytes.
 */
#include "sim_logger.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

SimLogger::SimLogger(const Options& options) : options_(options), random_(options.seed) {}

int SimLogger::Value(const Options& o, int channel, int n) {
    // The list cycles by step: with three values, step 5 gives values[2].
    if (!o.values.empty()) return o.values[static_cast<std::size_t>(n) % o.values.size()];
    // For example channel 2 at step 35 gives 20+2+5 = 27.
    if (!o.freezer) return 20 + channel + n % 30;
    const int phase = n % 60;
    const int down = phase < 30 ? phase : 60 - phase;
    // The phase climbs to 30 and falls back, so channel 1 at phase 30 gives 20-39 = -19. Phase 15
    // gives 20-585/30 = 20-19 = 1 through integer division.
    return 20 - down * (38 + channel) / 30;
}

QByteArray SimLogger::OnlineDigits(int degrees) {
    // The clamp makes every result exactly three characters: -5 gives "-05", 7 gives "007", 1000
    // gives "999" and -150 gives "-99".
    degrees = std::clamp(degrees, -99, 999);
    if (degrees < 0) return '-' + QByteArray::number(-degrees).rightJustified(2, '0');
    return QByteArray::number(degrees).rightJustified(3, '0');
}

QByteArray SimLogger::HandleCommand(const QByteArray& raw) {
    // Once a read-out has unplugged the logger, every later command gets no bytes at all.
    if (unplugged_) return {};
    const QString command = QString::fromLatin1(raw).trimmed();
    const QByteArray ok = Reply(QStringLiteral("OK!"));
    const QByteArray error = Reply(QStringLiteral("ERR!"));
    // The offset set by Z= is applied here, so Z? and D? report the set clock, including a date
    // that moves across midnight.
    const QDateTime now = QDateTime::currentDateTime().addMSecs(clockOffsetMs_);

    if (command == QLatin1String("S?")) {
        int total = 0;
        for (int n : options_.records)
            total += n;
        return Reply(
            QStringLiteral("ZOLT-SER V1.2 RAM-Modus, 6 Kanaele, %1 Datensaetze").arg(total));
    }
    if (command == QLatin1String("Z?"))
        return Reply(QStringLiteral("Z=") + now.time().toString(QStringLiteral("hh:mm:ss")));
    if (command == QLatin1String("D?")) {
        const QString format = options_.dateFormat.isEmpty()
                                   ? QLocale().dateFormat(QLocale::ShortFormat)
                                   : options_.dateFormat;
        return Reply(QStringLiteral("D=") + QLocale().toString(now.date(), format));
    }
    if (command.startsWith(QLatin1String("Z="))) {
        const QTime t = QTime::fromString(command.mid(2), QStringLiteral("hh:mm:ss"));
        if (!t.isValid()) return error;
        const QDateTime wanted(QDate::currentDate(), t);
        // For example, setting 10:00:00 at 09:59:00 stores +60000 ms, measured against today's
        // date.
        clockOffsetMs_ = QDateTime::currentDateTime().msecsTo(wanted);
        return ok;
    }
    static const QRegularExpression trigger(QStringLiteral("^T([1-6])=(OFF|-?[0-9]{3}C)$"));
    // Every command starting with T is answered, but nothing is stored: "T3=-020C" and "T1=OFF"
    // get OK!, while "T7=OFF" or "T1=20C" get ERR!.
    if (command.startsWith(QLatin1Char('T'))) return trigger.match(command).hasMatch() ? ok : error;
    if (command == QLatin1String("CLEAR")) {
        // Later S? and N? calls report zeros, and read-outs return no records.
        options_.records.fill(0);
        return ok;
    }
    if (command == QLatin1String("E")) return ok;
    if (command == QLatin1String("N?")) {
        QStringList counts;
        for (int n : options_.records)
            counts << QString::number(n);
        return Reply(QStringLiteral("N=") + counts.join(QLatin1Char(',')));
    }
    static const QRegularExpression records(QStringLiteral("^K([1-6]),1,([0-9]+)\\?$"));
    if (const auto m = records.match(command); m.hasMatch()) {
        const int channel = m.captured(1).toInt();
        const long long wanted = m.captured(2).toLongLong();
        // The count is capped at the stored count: "K2,1,100?" with 40 stored sends 40 records.
        int count = static_cast<int>(std::min<long long>(wanted, options_.records[channel - 1]));
        const bool unplug = channel == options_.unplugChannel;
        // The unplug takes effect even when the count is already below unplugAfter. It applies
        // only to a read-out of that channel.
        if (unplug) {
            count = std::min(count, options_.unplugAfter);
            unplugged_ = true;
        }
        // The request is echoed without its '?': "K2,1,3?" starts the reply with "K2,1,3=".
        QByteArray out = command.left(command.size() - 1).toLatin1() + '=';
        long long previous = 0;
        for (int i = 0; i < count; ++i) {
            const int tick = StoredTick(options_, channel, i);
            const long long time = static_cast<long long>(tick) * options_.memIntervalMs;
            // Each record carries the milliseconds since the previous one. With gaps, channel 3
            // and a 1000 ms interval, ticks 0, 3, 6 give deltas 0, 3000, 3000 and values 23, 26,
            // 29.
            out += QByteArray::number(time - previous) + ',' +
                   QByteArray::number(StoredValue(options_, channel, tick)) + '\r';
            previous = time;
        }
        // An empty read-out still ends its line with '\r'. An unplugged one with zero records
        // sends only the bare echo and '='.
        if (count == 0 && !unplug) out += '\r';
        return out;
    }
    return error;
}

QByteArray SimLogger::Noise() {
    // Random bytes that never contain a whole valid record on their own; they spoil the
    // record they precede, which is what a real disturbance does.
    static const QRegularExpression valid(QStringLiteral("(^|Z)[A-F](-[0-9]{2}|[0-9]{3})[^Z]Z"));
    // Bytes range from 1 to 255, so a NUL never appears. Every draw advances random_, so a noise
    // burst shifts all later random choices.
    std::uniform_int_distribution<int> length(1, 8), byte(1, 255);
    for (;;) {
        QByteArray noise;
        const int n = length(random_);
        for (int i = 0; i < n; ++i)
            noise += static_cast<char>(byte(random_));
        if (!valid.match(QString::fromLatin1(noise)).hasMatch()) return noise;
    }
}

QByteArray SimLogger::NextOnlineRecord() {
    // With -1 the stream never stops. Otherwise, once the limit is reached, every call returns
    // nothing and the counter stops advancing.
    if (options_.onlineRecords >= 0 && onlineCount_ >= options_.onlineRecords) return {};
    std::uniform_real_distribution<double> chance(0, 1);
    // For example, count 13 gives channel 2 (B) in round 2.
    const int channel = static_cast<int>(onlineCount_ % 6) + 1;
    const int round = static_cast<int>(onlineCount_ / 6);
    ++onlineCount_;
    QByteArray out;
    // Both chances are drawn for every record, even at probability 0, so the random sequence
    // depends only on the seed and what noise and broken picks add.
    if (chance(random_) < options_.noise) out += Noise();
    out += static_cast<char>('A' + channel - 1);
    // Channel 2 in round 2 of the warm ramp yields "B024CZ".
    out += OnlineDigits(OnlineValue(options_, channel, round));
    out += "CZ";
    if (chance(random_) < options_.broken) {
        // Each would read as 999 °C if its flaw went unnoticed.
        static const char* const kBroken[] = {"G999CZ",  "A999Z",  "A9x9CZ",
                                              "B9999CZ", "F99 CZ", "CZ"};
        std::uniform_int_distribution<int> pick(0, 5);
        out += kBroken[pick(random_)];
    }
    return out;
}
