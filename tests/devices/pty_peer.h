/*
 * Opens a pseudo terminal master, sets it raw and puts its slave's name in ZOLT_COM3, so the code
 * under test opens it as COM3. A background thread polls the master and splits incoming bytes at
 * carriage returns into commands, each with an arrival time per character. It asks the reply
 * function for an answer and writes that back; once Stream() is set, it also writes that chunk on
 * every pass of its loop. Commands and the stream are shared under a mutex, and the destructor
 * stops and joins the thread before it closes the master and removes the variable.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The far end of a pseudo terminal, reachable as COM3: takes commands ending in a carriage
// return, notes when each character came, and answers each command as `reply` says (an
// empty answer sends nothing).
class PtyPeer {
public:
    using Clock = std::chrono::steady_clock;
    struct Command {
        QString text;
        std::vector<Clock::time_point> arrivals; // one per character, the return included
    };

    // If opening, granting or unlocking fails, no thread starts and ok() reports false.
    explicit PtyPeer(std::function<QByteArray(const QString&)> reply) : reply_(std::move(reply)) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        termios tio{};
        if (tcgetattr(master_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(master_, TCSANOW, &tio);
        }
        qputenv("ZOLT_COM3", ptsname(master_));
        thread_ = std::thread([this] { Run(); });
    }
    // The thread is joined before the master is closed, so it never reads a closed descriptor.
    ~PtyPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
        qunsetenv("ZOLT_COM3");
    }
    bool ok() const { return master_ >= 0; }
    // Bytes sent every few milliseconds, unasked, once set (a device that keeps talking).
    void Stream(QByteArray chunk) {
        std::lock_guard<std::mutex> lock(mutex_);
        stream_ = std::move(chunk);
    }
    // Returns a copy taken under the lock, since the thread may append at the same time.
    std::vector<Command> commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    QStringList texts() {
        QStringList list;
        for (const Command& c : commands())
            list << c.text;
        return list;
    }

private:
    void Run() {
        Command current;
        while (!stop_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!stream_.isEmpty()) [[maybe_unused]]
                    auto w = write(master_, stream_.data(), stream_.size());
            }
            pollfd p{master_, POLLIN, 0};
            // The 2 ms poll bounds how long stop_ goes unchecked and sets the pace of the stream.
            if (poll(&p, 1, 2) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            // All bytes taken in one read share one arrival time.
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                current.arrivals.push_back(now);
                if (buffer[i] != '\r') {
                    current.text += QLatin1Char(buffer[i]);
                    continue;
                }
                // The reply runs on the peer thread, outside the lock.
                const QByteArray answer = reply_(current.text);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    commands_.push_back(current);
                }
                current = {};
                if (!answer.isEmpty()) [[maybe_unused]]
                    auto w = write(master_, answer.data(), answer.size());
            }
        }
    }

    std::function<QByteArray(const QString&)> reply_;
    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Command> commands_;
    QByteArray stream_;
};
