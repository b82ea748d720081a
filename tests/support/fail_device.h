#pragma once

#include <QIODevice>

// Passes reads and writes on to another open device until `failAfter` bytes have gone
// either way, then fails every read or write (the bytes up to the limit still go
// through). Shows what a reader or writer does when the disk or the network goes away
// in the middle.
class FailDevice : public QIODevice {
public:
    FailDevice(QIODevice& inner, qint64 failAfter) : inner_(inner), failAfter_(failAfter) {
        QIODevice::open(inner.openMode() | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return inner_.isSequential(); }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && inner_.seek(pos); }
    qint64 transferred() const { return count_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (count_ >= failAfter_) return fail();
        const qint64 got = inner_.read(data, std::min(maxSize, failAfter_ - count_));
        if (got > 0) count_ += got;
        return got;
    }
    qint64 writeData(const char* data, qint64 maxSize) override {
        if (count_ >= failAfter_) return fail();
        const qint64 done = inner_.write(data, std::min(maxSize, failAfter_ - count_));
        if (done > 0) count_ += done;
        return done;
    }

private:
    qint64 fail() {
        setErrorString(QStringLiteral("FailDevice: failed after %1 bytes").arg(failAfter_));
        return -1;
    }

    QIODevice& inner_;
    qint64 failAfter_;
    qint64 count_ = 0;
};
