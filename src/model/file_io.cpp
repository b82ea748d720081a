/*
 * Buffered binary I/O with a running byte sum, plus a few file helpers. InputStream reads through
 * a chunk buffer, handing out pointers into it from take and copying large reads straight from the
 * device; each byte handed out is added to consumed_ and sum_. OutputStream gathers small writes
 * in its buffer and passes large ones to the device directly, and once a write fails ok_ stays
 * false. CommitSaveFile replaces the target only when everything was written and synced,
 * QtFileFilter converts a pipe-separated filter, and AdviseHugePages asks for huge pages on large
 * buffers.
 */
#include "model/file_io.h"

#include <QIODevice>
#include <QSaveFile>
#include <QStringList>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

QString QtFileFilter(const QString& pipeFilter) {
    // Parts come in pairs, description then patterns: "Text|*.txt;*.csv" → "Text (*.txt *.csv)";
    // an unpaired last part is dropped, and entries are joined with ";;".
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString entry = parts[i];
        const QString patterns = parts[i + 1];
        // The description usually names its patterns already; otherwise Qt needs them.
        if (!entry.contains(QLatin1Char('(')))
            entry += QStringLiteral(" (") +
                     QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                     QLatin1Char(')');
        out << entry;
    }
    return out.join(QStringLiteral(";;"));
}

// The sum of all bytes as unsigned values; the vector loop takes 16-byte blocks and the plain loop
// the remaining 0 to 15 bytes.
quint64 ByteSum(const char* data, qint64 n) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    quint64 sum = 0;
    qint64 i = 0;
#ifdef __SSE2__
    // Sums of absolute differences against zero add up 8 bytes per 64-bit lane at once.
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(v, zero));
    }
    // Adds the totals of the two 64-bit lanes.
    sum = static_cast<quint64>(_mm_cvtsi128_si64(acc)) +
          static_cast<quint64>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

// ---------------------------------------------------------------- reading

InputStream::InputStream(QIODevice& device) : device_(device), buffer_(kChunk) {
    // A sequential device has no position or size, so both stay 0.
    start_ = device.isSequential() ? 0 : device.pos();
    size_ = device.isSequential() ? 0 : device.size() - start_;
}

// Moves the unread bytes to the front, then reads until `need` bytes are buffered; a read error
// sets failed_, while the end of data only returns false. need must not exceed kChunk.
bool InputStream::fill(qint64 need) {
    if (end_ - begin_ >= need) return true;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < need) {
        const qint64 got = device_.read(buffer_.data() + end_, kChunk - end_);
        if (got < 0) failed_ = true;
        if (got <= 0) return false;
        end_ += got;
    }
    return true;
}

const char* InputStream::take(qint64 n) {
    // The pointer is into the buffer, whose bytes fill may move, so it is good only until the next
    // take, read or skip.
    if (n > kChunk || n > left() || !fill(n)) return nullptr;
    const char* p = buffer_.data() + begin_;
    begin_ += n;
    consumed_ += n;
    sum_ += ByteSum(p, n);
    return p;
}

bool InputStream::read(void* dst, qint64 n) {
    if (n > left()) return false;
    auto* out = static_cast<char*>(dst);
    // Buffered bytes go through take so they are counted once; the rest is read into dst and
    // summed there.
    if (n >= kChunk) {
        // What is buffered first, the rest without a detour through the buffer.
        const qint64 buffered = std::min(n, end_ - begin_);
        if (buffered > 0) {
            std::memcpy(out, take(buffered), buffered);
            out += buffered;
            n -= buffered;
        }
        while (n > 0) {
            const qint64 got = device_.read(out, n);
            if (got < 0) failed_ = true;
            if (got <= 0) return false;
            sum_ += ByteSum(out, got);
            consumed_ += got;
            out += got;
            n -= got;
        }
        return true;
    }
    while (n > 0) {
        const qint64 piece = std::min(n, kChunk);
        const char* p = take(piece);
        if (!p) return false;
        std::memcpy(out, p, piece);
        out += piece;
        n -= piece;
    }
    return true;
}

bool InputStream::skip(qint64 n) {
    // Skipped bytes pass through take, so they count in the sum and in consumed_ like read ones.
    if (n > left()) return false;
    while (n > 0) {
        const qint64 piece = std::min(n, kChunk);
        if (!take(piece)) return false;
        n -= piece;
    }
    return true;
}

// ---------------------------------------------------------------- writing

OutputStream::OutputStream(QIODevice& device) : device_(device), buffer_(kChunk) {}

bool OutputStream::flush() {
    // Writes until the buffer is out or a write fails; the buffer is emptied either way, so bytes
    // after a failure are dropped.
    qint64 done = 0;
    while (ok_ && done < used_) {
        const qint64 n = device_.write(buffer_.data() + done, used_ - done);
        if (n <= 0) {
            ok_ = false;
        } else {
            done += n;
            flushed_ += n;
        }
    }
    used_ = 0;
    return ok_;
}

void OutputStream::write(const void* data, qint64 n) {
    const auto* p = static_cast<const char*>(data);
    // Every byte given is summed, whether or not it reaches the device.
    sum_ += ByteSum(p, n);
    // Only with an empty buffer, so a direct write never goes ahead of bytes still buffered.
    if (used_ == 0 && n >= kChunk) {
        // A whole piece goes to the device as it is.
        while (ok_ && n > 0) {
            const qint64 done = device_.write(p, n);
            if (done <= 0) {
                ok_ = false;
            } else {
                flushed_ += done;
                p += done;
                n -= done;
            }
        }
        return;
    }
    while (n > 0) {
        // A full buffer is flushed before more is copied in.
        if (used_ == kChunk) flush();
        const qint64 piece = std::min(n, kChunk - used_);
        std::memcpy(buffer_.data() + used_, p, piece);
        used_ += piece;
        p += piece;
        n -= piece;
    }
}

bool CommitSaveFile(QSaveFile& file, bool writtenOk) {
    bool ok = writtenOk && file.flush() && file.error() == QFileDevice::NoError;
    // Errors a file system reports only when the data goes out (quota, full disk on
    // delayed allocation) come back from the sync.
    if (ok && file.handle() >= 0 && ::fdatasync(file.handle()) != 0) ok = false;
    // After cancelWriting, commit keeps the existing target and returns false, so a failed save
    // leaves the old file in place.
    if (!ok) file.cancelWriting();
    return file.commit() && ok;
}

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    // Below four huge pages (8 MiB) nothing is advised; the range is shrunk inward to 2 MiB
    // boundaries, e.g. 10 MiB at 0x1000 gives 0x200000 to 0xA00000, 8 MiB.
    if (bytes < 4 * kHuge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
