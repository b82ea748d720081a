// zolt-serial-sim: the serial six-channel logger on a pseudo terminal. Prints the path of
// its terminal on the first line of stdout, then answers commands while the other end is
// set to 9600 baud (8N1) and streams online records while it is set to 4800 baud (7E1).

#include "sim_logger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Written only by onSignal and read at the top of each pass of the main loop, so a signal ends the
// loop at its next check and not in the middle of a read or write.
volatile std::sig_atomic_t quitRequested = 0;
void onSignal(int) {
    quitRequested = 1;
}

// Accepts either one number for all six channels or exactly six numbers. For example "5" gives
// {5,5,5,5,5,5} and "1,2,3,4,5,6" fills the channels in order. "1,2", "-1" and "x" return false,
// possibly after some entries were already written.
bool parseCounts(const QString& text, std::array<int, 6>& counts) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 1 && parts.size() != 6) return false;
    for (int c = 0; c < 6; ++c) {
        bool ok = false;
        const int n = parts[parts.size() == 1 ? 0 : c].trimmed().toInt(&ok);
        if (!ok || n < 0) return false;
        counts[c] = n;
    }
    return true;
}

[[noreturn]] void fail(const char* what) {
    // Appends the text for the current errno, so it must be called right after the failing system
    // call, before anything else can change errno.
    std::fprintf(stderr, "zolt-serial-sim: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}
} // namespace

int main(int argc, char** argv) {
    // Never outlive whoever started us, and end cleanly when told to.
    struct sigaction action {};
    action.sa_handler = onSignal;
    // sa_flags stays zero, so no SA_RESTART: a signal interrupts poll with EINTR, and the loop
    // then re-checks quitRequested at once.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A write to a closed line then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The kernel sends SIGTERM once the parent dies. The pid saved next lets the loop also notice
    // a parent that was already gone before prctl took effect.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t parent = getppid();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zolt-serial-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The serial Zolt logger on a pseudo terminal.\n"
        "Stored record i of channel c lies at interval tick t = i (with --gaps: i*c) and "
        "holds 20+c+(t mod 30) degrees; online round k of channel c holds 20+c+(k mod 30).\n"
        "With --freezer both run from 20 down to -(18+c) degrees and back within 60 steps."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("rate"), QStringLiteral("Online records per second (all channels)."),
         QStringLiteral("n"), QStringLiteral("10")},
        {QStringLiteral("records"),
         QStringLiteral("Stored records per channel: one number or six, comma-separated."),
         QStringLiteral("list"), QStringLiteral("40")},
        {QStringLiteral("mem-interval"), QStringLiteral("Interval of the stored measurement."),
         QStringLiteral("ms"), QStringLiteral("1000")},
        {QStringLiteral("gaps"), QStringLiteral("Channel c stores only every c-th interval.")},
        {QStringLiteral("noise"), QStringLiteral("Chance (0..1) of line noise before a record."),
         QStringLiteral("p"), QStringLiteral("0")},
        {QStringLiteral("broken"),
         QStringLiteral("Chance (0..1) of a broken record after a record."), QStringLiteral("p"),
         QStringLiteral("0")},
        {QStringLiteral("date-format"),
         QStringLiteral("Format of the date reply (default: the locale's short format)."),
         QStringLiteral("format")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the noise."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("freezer"),
         QStringLiteral("Temperatures of a freezer: down to -(18+c) degrees and back.")},
        {QStringLiteral("unplug"),
         QStringLiteral("Unplugged during a read-out: channel c sends n records, then nothing "
                        "is answered any more."),
         QStringLiteral("c,n")},
        {QStringLiteral("online-records"),
         QStringLiteral("Online records sent before the stream falls silent, the line still "
                        "open (a pulled cable)."),
         QStringLiteral("n")},
        {QStringLiteral("values"),
         QStringLiteral("Whole degrees, comma-separated, that every channel runs through "
                        "(stored and online), e.g. -40,-1,0,1,327."),
         QStringLiteral("list")},
    });
    parser.process(app);

    SimLogger::Options options;
    bool ok = true;
    const double rate = parser.value(QStringLiteral("rate")).toDouble(&ok);
    // The rate must lie in (0, 1000]; showHelp prints the help and exits with status 2.
    if (!ok || rate <= 0 || rate > 1000) parser.showHelp(2);
    if (!parseCounts(parser.value(QStringLiteral("records")), options.records)) parser.showHelp(2);
    options.memIntervalMs = parser.value(QStringLiteral("mem-interval")).toInt(&ok);
    if (!ok || options.memIntervalMs <= 0) parser.showHelp(2);
    options.gaps = parser.isSet(QStringLiteral("gaps"));
    options.noise = parser.value(QStringLiteral("noise")).toDouble();
    options.broken = parser.value(QStringLiteral("broken")).toDouble();
    options.dateFormat = parser.value(QStringLiteral("date-format"));
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.freezer = parser.isSet(QStringLiteral("freezer"));
    // Every entry must be an integer; for example "-40,0,327" gives three values, while "-40,,1"
    // exits with the help.
    if (parser.isSet(QStringLiteral("values"))) {
        for (const QString& part : parser.value(QStringLiteral("values")).split(QLatin1Char(','))) {
            const int v = part.trimmed().toInt(&ok);
            if (!ok) parser.showHelp(2);
            options.values.push_back(v);
        }
    }
    if (parser.isSet(QStringLiteral("unplug"))) {
        const QStringList parts = parser.value(QStringLiteral("unplug")).split(QLatin1Char(','));
        bool okChannel = false, okAfter = false;
        // QStringList::value returns an empty string for a missing index, so "3" fails the toInt
        // and is rejected by the size check. "3,5" unplugs channel 3 after 5 records.
        options.unplugChannel = parts.value(0).toInt(&okChannel);
        options.unplugAfter = parts.value(1).toInt(&okAfter);
        if (parts.size() != 2 || !okChannel || !okAfter || options.unplugChannel < 1 ||
            options.unplugChannel > 6 || options.unplugAfter < 0)
            parser.showHelp(2);
    }
    if (parser.isSet(QStringLiteral("online-records"))) {
        options.onlineRecords = parser.value(QStringLiteral("online-records")).toLongLong(&ok);
        if (!ok || options.onlineRecords < 0) parser.showHelp(2);
    }
    SimLogger logger(options);

    // O_NONBLOCK keeps read and write from stalling the loop; O_NOCTTY keeps the terminal from
    // becoming this process's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) fail("posix_openpt");
    if (grantpt(master) != 0 || unlockpt(master) != 0) fail("grantpt/unlockpt");
    // Raw until the program sets its own line: no echo of our replies back to us.
    termios tio{};
    if (tcgetattr(master, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    // The raw settings as they were before any client connected; they are restored when a client
    // hangs up.
    const termios initial = tio;
    std::printf("%s\n", ptsname(master));
    // stdout is fully buffered when it is a pipe, so without the flush a parent reading the path
    // would wait for it.
    std::fflush(stdout);

    // For example rate 10 gives 100 ms, and rate 3 gives 333 ms, slightly faster than asked
    // because of truncation. Rates above 1000 are already rejected, and the max keeps the period
    // at least 1 ms.
    const int periodMs = std::max(1, static_cast<int>(1000.0 / rate));
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    qint64 nextRecordAt = 0;
    QByteArray command, pending;

    while (!quitRequested) {
        if (getppid() != parent) break;
        // The line settings of the other end tell the mode: 4800 baud streams. (A pseudo
        // terminal keeps the speed but always reports 8 bits without parity.)
        bool online = false;
        // The mode is re-read on every pass, so the client can switch between command mode and the
        // stream at any time.
        if (tcgetattr(master, &tio) == 0) online = cfgetospeed(&tio) == B4800;

        const qint64 now = clock.elapsed();
        // The 50 ms cap makes quit requests, parent death and speed changes take effect within
        // about 50 ms. While streaming, the wait shortens to the time left until the next record
        // is due.
        int timeout = 50;
        if (connected && online)
            timeout = static_cast<int>(std::max<qint64>(0, nextRecordAt - now));
        // POLLOUT is asked for only while bytes wait, because an idle master is always writable
        // and poll would return at once.
        pollfd pfd{master, static_cast<short>(POLLIN | (pending.isEmpty() ? 0 : POLLOUT)), 0};
        if (poll(&pfd, 1, std::min(timeout, 50)) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        // If POLLIN accompanies the hangup, the last bytes are still read first.
        if ((pfd.revents & POLLHUP) && !(pfd.revents & POLLIN)) {
            // Nobody has the terminal open: forget the conversation, wait for the next one.
            // A program that was killed could not restore the line it set; a pseudo
            // terminal would then refuse the next one its 7 data bits and parity (it reports
            // 8 bits without parity whatever is set), so the line starts over as it began.
            if (connected) tcsetattr(master, TCSANOW, &initial);
            connected = false;
            command.clear();
            pending.clear();
            // A master with no open slave reports POLLHUP at once, so this 10 ms sleep keeps the
            // wait from spinning.
            poll(nullptr, 0, 10);
            continue;
        }
        if (!connected) {
            connected = true;
            // The first record of a new connection comes one period after it opens.
            nextRecordAt = clock.elapsed() + periodMs;
        }
        if (pfd.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            // A read that fails (n = -1, for example EAGAIN) skips the loop. Each '\r' ends a
            // command and a '\n' is dropped, so CRLF works too. Bytes beyond 256 are discarded
            // until the next '\r'.
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r') {
                    pending += logger.HandleCommand(command);
                    command.clear();
                } else if (buffer[i] != '\n' && command.size() < 256) {
                    command += buffer[i];
                }
            }
        }
        if (connected && online && clock.elapsed() >= nextRecordAt) {
            pending += logger.NextOnlineRecord();
            // For example, with a 100 ms period the schedule moves from 100 to 200. A short lag is
            // made up by passes with zero timeout, one record per pass.
            nextRecordAt += periodMs;
            // After a stall, carry on from now instead of bursting to catch up.
            if (clock.elapsed() - nextRecordAt > 10L * periodMs) nextRecordAt = clock.elapsed();
        }
        if (!pending.isEmpty()) {
            const ssize_t n =
                write(master, pending.constData(), static_cast<size_t>(pending.size()));
            // A partial write removes only the bytes sent; the rest stays in order and is retried
            // once POLLOUT reports room.
            if (n > 0) pending.remove(0, n);
        }
    }
    close(master);
    return 0;
}
