// The block format of .zolt and .mref files: Load and Save of TMessungInfo.

#include "model/messung_file.h"

#include "model/code_page.h"
#include "model/file_io.h"
#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <optional>

namespace {
constexpr quint16 kTagFI = 0x4946;
constexpr quint16 kTagMA = 0x414D;
constexpr quint16 kTagME = 0x454D;
constexpr quint16 kTagEnd = 0xFFFF;
constexpr char kMagic[] = "ZOLT 1.0";
constexpr unsigned char kLegacyPrefix = 0x8A;

} // namespace

// Reads and writes the blocks; a friend of the measurement so rows go straight into
// its table.
class MessungFile {
public:
    static MessungFileStatus read(TMessungInfo& m, QIODevice& device);
    static MessungFileStatus write(const TMessungInfo& m, QIODevice& device,
                                   const QByteArray& password);
    static void takeOver(TMessungInfo& target, TMessungInfo&& read) { target = std::move(read); }
    static void setDamagedFile(TMessungInfo& m, const QString& file) { m.damagedFile_ = file; }
    static bool accepts(const TMessungInfo& target, const TMessungInfo& read) {
        return target.AcceptsLoaded(read);
    }

private:
    using Result = MessungFileStatus::Result;

    // Where reading stands: the block in work, so a failure can say where it happened.
    struct Reading {
        InputStream& in;
        quint16 block = 0;
        MessungFileStatus failure(Result truncated = Result::Truncated) const {
            return {in.failed() ? Result::DeviceError : truncated, block, in.position()};
        }
    };

    // The channels, rows and ranges as they were before a row block.
    struct Before {
        std::vector<TKanalInfo> channels;
        std::vector<quint32> rows;
        std::size_t stride = 2;
        quint32 timeMin = 0, timeMax = 0;
        qint32 valueMin = 0, valueMax = 0;
        static Before of(const TMessungInfo& m) {
            return {m.channels_, m.rows_, m.stride_, m.TimeMin, m.TimeMax, m.ValueMin, m.ValueMax};
        }
        void restore(TMessungInfo& m) {
            m.channels_ = std::move(channels);
            m.rows_ = std::move(rows);
            m.stride_ = stride;
            m.TimeMin = timeMin;
            m.TimeMax = timeMax;
            m.ValueMin = valueMin;
            m.ValueMax = valueMax;
            m.RecountTimeOrder();
        }
    };

    static MessungFileStatus readBlocks(TMessungInfo& m, Reading& r);
    static bool readFI(TMessungInfo& m, InputStream& in);
    static bool readMA(TMessungInfo& m, InputStream& in);
    static bool readME(TMessungInfo& m, InputStream& in);
    static bool readBytes(InputStream& in, QByteArray& out);
    static bool readString(InputStream& in, QString& out);
};

bool MessungFile::readBytes(InputStream& in, QByteArray& out) {
    quint32 k = 0;
    if (!in.readLE(k) || k > in.left()) return false;
    out.resize(static_cast<qsizetype>(k));
    return in.read(out.data(), k);
}

bool MessungFile::readString(InputStream& in, QString& out) {
    QByteArray bytes;
    if (!readBytes(in, bytes)) return false;
    out = fromWin1252(bytes);
    return true;
}

bool MessungFile::readFI(TMessungInfo& m, InputStream& in) {
    quint64 bits = 0;
    if (!in.readLE(bits)) return false;
    m.StartTime = std::bit_cast<double>(bits);
    m.StartIs = TMessungInfo::StartKind::Begun;
    m.Title.clear();
    m.User.clear();
    m.Description.clear();
    m.Password.clear();
    return readString(in, m.Title) && readString(in, m.User) && readString(in, m.Description) &&
           readBytes(in, m.Password) && in.skip(12);
}

bool MessungFile::readMA(TMessungInfo& m, InputStream& in) {
    quint8 count = 0;
    // Each marker takes at least its time and its text's length.
    if (!in.readLE(count) || qint64(count) * 8 > in.left()) return false;
    m.SetMarkerCount(count);
    for (int i = 0; i < count; ++i) {
        TMarkerInfo& marker = m.markers_[i];
        marker.DrawingIndex = -1;
        if (!in.readLE(marker.Time) || !readString(in, marker.Text)) {
            m.SetMarkerCount(i); // keep only the markers that were there
            return false;
        }
    }
    return true;
}

bool MessungFile::readME(TMessungInfo& m, InputStream& in) {
    quint8 n = 0;
    // Each channel takes at least 7 bytes, and the row count follows them.
    if (!in.readLE(n) || qint64(n) * 7 + 4 > in.left()) return false;
    // A second channel block with fewer channels than the rows already read have: its rows
    // cannot join them (and nobody is asked to drop channels while reading).
    const bool fits = m.RowCount() == 0 || n >= m.ChannelCount();
    if (fits) m.SetChannelCount(n);
    for (int c = 0; c < n; ++c) {
        TKanalInfo channel;
        if (!readString(in, channel.Name) || !in.readLE(channel.DeviceChannel) ||
            !in.readLE(channel.ChannelFlag))
            return false;
        m.SetChannel(c, channel);
    }
    quint32 rowCount = 0;
    if (!in.readLE(rowCount)) return false;

    const qint64 rowBytes = 4 * (qint64(n) + 1);
    const qint64 complete = std::min<qint64>(rowCount, in.left() / rowBytes);
    if (!fits) return in.skip(complete * rowBytes) && complete == rowCount;

    // The rows are read in pieces straight into the table, each piece spread out to the
    // table's stride in place (backwards, so no row overwrites one still to be moved),
    // then checked for the ranges while it is still in the cache.
    const std::size_t stride = n + 2;
    const std::size_t first = m.rows_.size();
    // Large pages are asked for before the table is first touched.
    m.rows_.reserve(first + complete * stride);
    AdviseHugePages(m.rows_.data(), m.rows_.capacity() * sizeof(quint32));
    m.rows_.resize(first + complete * stride);
    const qint64 perPiece = std::max<qint64>(1, 4 * InputStream::kChunk / rowBytes);
    quint32 timeMin = m.TimeMin, timeMax = m.TimeMax;
    qint32 valueMin = m.ValueMin, valueMax = m.ValueMax;
    std::array<qint32, 256> columnMin, columnMax;
    columnMin.fill(valueMin);
    columnMax.fill(valueMax);
    qint64 done = 0;
    while (done < complete) {
        const qint64 piece = std::min(perPiece, complete - done);
        quint32* dst = m.rows_.data() + first + done * stride;
        if (!in.read(dst, piece * rowBytes)) break;
        if constexpr (std::endian::native != std::endian::little)
            for (qint64 i = 0; i < piece * (n + 1); ++i)
                dst[i] = qFromLittleEndian(dst[i]);
        for (qint64 r = piece - 1; r >= 0; --r) {
            const quint32* from = dst + r * (n + 1);
            quint32* row = dst + r * stride;
            // Column-wise ranges, so no row needs a reduction of its own. The values move
            // from the last to the first: a row never overwrites its own unread values.
            row[n + 1] = 1;
            for (int v = n; v >= 1; --v) {
                const quint32 cell = from[v];
                row[v] = cell;
                columnMin[v - 1] = std::min(columnMin[v - 1], CellValue(cell));
                columnMax[v - 1] = std::max(columnMax[v - 1], CellValue(cell));
            }
            const quint32 time = from[0];
            row[0] = time;
            timeMin = std::min(timeMin, time);
            timeMax = std::max(timeMax, time);
        }
        done += piece;
    }
    m.rows_.resize(first + done * stride);
    m.RecountTimeOrder();
    for (int v = 0; v < n; ++v) {
        valueMin = std::min(valueMin, columnMin[v]);
        valueMax = std::max(valueMax, columnMax[v]);
    }
    if (done > 0) {
        m.TimeMin = timeMin;
        m.TimeMax = timeMax;
        m.ValueMin = valueMin;
        m.ValueMax = valueMax;
    }
    // A row count beyond the end of the file: nothing is made up.
    return done == rowCount;
}

MessungFileStatus MessungFile::readBlocks(TMessungInfo& m, Reading& r) {
    InputStream& in = r.in;
    while (in.left() > 0) {
        r.block = 0;
        quint16 tag = 0, reserved = 0;
        quint32 length = 0;
        if (!in.readLE(tag)) return r.failure();
        if (tag == kTagEnd) break;
        r.block = tag;
        if (!in.readLE(reserved) || !in.readLE(length)) return r.failure();
        // A row block whose checksum fails has a wrong byte somewhere, and nothing tells
        // where: it is left out whole, channels, rows and what they added to the ranges.
        // (The copy costs only where a second row block follows rows already read.)
        std::optional<Before> before;
        if (tag == kTagME) before = Before::of(m);
        in.resetSum();
        bool ok = false;
        switch (tag) {
        case kTagFI:
            ok = readFI(m, in);
            break;
        case kTagMA:
            ok = readMA(m, in);
            break;
        case kTagME:
            ok = readME(m, in);
            break;
        default:
            // A block of a newer writer: skipped by its length, its checksum still checked.
            ok = length >= 2 && in.skip(qint64(length) - 2);
            break;
        }
        if (!ok) return r.failure();
        const quint16 expected = static_cast<quint16>(~in.sum());
        const qint64 at = in.position();
        quint16 stored = 0;
        if (!in.readLE(stored)) return r.failure();
        if (stored != expected) {
            if (before) before->restore(m);
            return {Result::Defective, tag, at};
        }
    }
    return {};
}

MessungFileStatus MessungFile::read(TMessungInfo& m, QIODevice& device) {
    char head[8];
    const qint64 got = device.read(head, 8);
    if (got != 8)
        return {got < 0 ? Result::DeviceError : Result::Truncated, 0, std::max<qint64>(got, 0)};
    if (std::memcmp(head, kMagic, 4) == 0) {
        InputStream in(device);
        Reading r{in};
        return readBlocks(m, r);
    }
    if (static_cast<unsigned char>(head[0]) != kLegacyPrefix) return {Result::NotZolt, 0, 0};
    // The old layout: the three payloads one after another from offset 2, no checksums.
    if (!device.seek(2)) return {Result::DeviceError, 0, 2};
    InputStream in(device);
    Reading r{in};
    for (const auto& [tag, part] :
         {std::pair{kTagFI, &readFI}, {kTagMA, &readMA}, {kTagME, &readME}}) {
        r.block = tag;
        if (!part(m, in)) return r.failure();
    }
    return {};
}

namespace {
void writeHeader(OutputStream& out, quint16 tag, quint64 length) {
    out.writeLE(tag);
    out.writeLE<quint16>(0);
    out.writeLE(static_cast<quint32>(length + 2));
    out.resetSum();
}

void writeChecksum(OutputStream& out) {
    out.writeLE(static_cast<quint16>(~out.sum()));
}

void writeBytes(OutputStream& out, const QByteArray& bytes) {
    out.writeLE(static_cast<quint32>(bytes.size()));
    out.write(bytes);
}
} // namespace

MessungFileStatus MessungFile::write(const TMessungInfo& m, QIODevice& device,
                                     const QByteArray& password) {
    const QByteArray title = toWin1252(m.Title), user = toWin1252(m.User),
                     description = toWin1252(m.Description);
    const int n = m.ChannelCount();
    const std::size_t stride = m.stride_;
    // Interpolated rows are a matter of display; the file holds the measured ones.
    const bool measuredOnly = m.Interpolated;
    quint64 rows = static_cast<quint64>(m.RowCount());
    if (measuredOnly) {
        rows = 0;
        for (std::size_t i = stride - 1; i < m.rows_.size(); i += stride)
            rows += m.rows_[i] != 0;
    }

    std::vector<QByteArray> names;
    quint64 namesSize = 0;
    for (const TKanalInfo& c : m.channels_) {
        names.push_back(toWin1252(c.Name));
        namesSize += names.back().size();
    }
    std::vector<QByteArray> texts;
    quint64 textsSize = 0;
    for (const TMarkerInfo& marker : m.markers_) {
        texts.push_back(toWin1252(marker.Text));
        textsSize += texts.back().size();
    }
    const quint64 fiLength =
        36 + quint64(title.size()) + user.size() + description.size() + password.size();
    const quint64 maLength = 1 + 8 * quint64(texts.size()) + textsSize;
    const quint64 meLength = 5 + 7 * quint64(n) + namesSize + 4 * (quint64(n) + 1) * rows;
    // The length fields hold 32 bits; a larger block cannot be written truthfully.
    for (const auto& [tag, length] :
         {std::pair{kTagFI, fiLength}, {kTagMA, maLength}, {kTagME, meLength}})
        if (length + 2 > 0xFFFFFFFFu) return {Result::TooLarge, tag, 0};

    OutputStream out(device);
    quint16 block = 0;
    const auto failed = [&] {
        return MessungFileStatus{Result::DeviceError, block, out.flushed()};
    };
    out.write(kMagic, 8);

    block = kTagFI;
    writeHeader(out, kTagFI, fiLength);
    out.writeLE(std::bit_cast<quint64>(m.StartTime));
    writeBytes(out, title);
    writeBytes(out, user);
    writeBytes(out, description);
    writeBytes(out, password);
    for (int i = 0; i < 3; ++i)
        out.writeLE<quint32>(0);
    writeChecksum(out);
    if (!out.ok()) return failed();

    block = kTagMA;
    writeHeader(out, kTagMA, maLength);
    out.writeLE(static_cast<quint8>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out.writeLE(m.markers_[i].Time);
        writeBytes(out, texts[i]);
    }
    writeChecksum(out);
    if (!out.ok()) return failed();

    block = kTagME;
    writeHeader(out, kTagME, meLength);
    out.writeLE(static_cast<quint8>(n));
    for (int c = 0; c < n; ++c) {
        writeBytes(out, names[c]);
        out.writeLE(m.channels_[c].DeviceChannel);
        out.writeLE(m.channels_[c].ChannelFlag);
    }
    out.writeLE(static_cast<quint32>(rows));
    // Rows without their measured flag, packed a batch at a time.
    const std::size_t rowBytes = 4 * (n + 1);
    const std::size_t perBatch = std::max<std::size_t>(1, OutputStream::kChunk / rowBytes);
    std::vector<char> batch(perBatch * rowBytes);
    const quint32* src = m.rows_.data();
    const quint32* const end = src + m.rows_.size();
    while (src < end && out.ok()) {
        char* p = batch.data();
        for (std::size_t r = 0; r < perBatch && src < end; src += stride) {
            if (measuredOnly && src[stride - 1] == 0) continue;
            for (int v = 0; v <= n; ++v, p += 4)
                qToLittleEndian<quint32>(src[v], p);
            ++r;
        }
        out.write(batch.data(), p - batch.data());
    }
    writeChecksum(out);
    if (!out.flush()) return failed();
    return {};
}

MessungFileStatus ReadMessungFile(QIODevice& device, TMessungInfo& fresh) {
    return MessungFile::read(fresh, device);
}

MessungFileStatus WriteMessungFile(const TMessungInfo& m, QIODevice& device,
                                   const QByteArray& password) {
    return MessungFile::write(m, device, password);
}

MessungFileStatus SaveMessungFile(const TMessungInfo& m, const QString& path,
                                  const QByteArray& password, const DeviceFilter& through) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {MessungFileStatus::Result::CannotOpen, 0, 0};
    MessungFileStatus status = WriteMessungFile(m, through ? through(file) : file, password);
    // Errors that only the last flush or the sync bring out count as the device's.
    if (!CommitSaveFile(file, status.ok()) && status.ok())
        status = {MessungFileStatus::Result::DeviceError, 0, -1};
    return status;
}

QString MessungFileStatus::where() const {
    if (offset < 0) return QString();
    if (block == 0) return TMessungInfo::tr("Byte %1").arg(offset);
    const char a = static_cast<char>(block & 0xFF), b = static_cast<char>(block >> 8);
    const bool letters =
        std::isalnum(static_cast<unsigned char>(a)) && std::isalnum(static_cast<unsigned char>(b));
    const QString name = letters ? QString::fromLatin1(QByteArray(1, a) + b)
                                 : QStringLiteral("0x%1").arg(block, 4, 16, QLatin1Char('0'));
    return TMessungInfo::tr("Block %1, Byte %2").arg(name).arg(offset);
}

// ---------------------------------------------------------------- TMessungInfo

QString TMessungInfo::MeasurementFilter() {
    return tr("Zolt-Dateien (*.zolt)|*.zolt|Alle Dateien (*.*)|*.*");
}

QString TMessungInfo::ReferenceFilter() {
    return tr("Referenz-Dateien (*.mref)|*.mref|Alle Dateien (*.*)|*.*");
}

QString TMessungInfo::SaveFilter() {
    return tr("Zolt-Dateien (*.zolt)|*.zolt|Referenz-Dateien (*.mref)|*.mref|Textdatei "
              "(*.txt)|*.txt");
}

bool TMessungInfo::Load(const QString& fileName, const QString& filter) {
    QString name = fileName;
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir()) {
        const auto choice = dialogs().openFile(
            QString(), QtFileFilter(filter.isEmpty() ? MeasurementFilter() : filter), DataFolder(),
            QString());
        if (!choice) return false;
        name = choice->path;
    }

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        dialogs().error(tr("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(name),
                        Dialogs::Owner::MainWindow);
        return false;
    }
    return LoadFrom(file, name);
}

bool TMessungInfo::LoadFrom(QIODevice& device, const QString& name) {
    const auto owner = Dialogs::Owner::MainWindow;
    TMessungInfo read;
    const MessungFileStatus status = ReadMessungFile(device, read);
    using Result = MessungFileStatus::Result;
    // What could be read of a damaged or cut-off file is shown, and said to be all there is.
    const QString defective = tr("Die Datei \"%1\" ist defekt!").arg(name);
    const QString kept = tr("Übernommen wurden %1 Zeilen.").arg(read.RowCount());
    switch (status.result) {
    case Result::Ok:
        break;
    case Result::Defective:
        dialogs().info(
            defective + QLatin1Char('\n') +
                tr("Die Prüfsumme stimmt nicht (%1).").arg(status.where()) + QLatin1Char(' ') +
                (status.block == kTagME
                     ? tr("Die Messwerte dieses Blocks werden nicht übernommen.") + QLatin1Char(' ')
                     : QString()) +
                kept,
            owner);
        break;
    case Result::NotZolt:
        dialogs().info(tr("Die Datei \"%1\" ist keine Zolt-Datendatei!").arg(name), owner);
        return false;
    default:
        if (!status.readPartly()) {
            dialogs().error(tr("Fehler beim Lesen der Datei \"%1\".").arg(name), owner);
            return false;
        }
        dialogs().info(defective + QLatin1Char('\n') +
                           tr("Sie endet vorzeitig (%1).").arg(status.where()) + QLatin1Char(' ') +
                           kept,
                       owner);
        break;
    }
    if (!MessungFile::accepts(*this, read)) return false;

    // What the file does not hold stays as this document had it.
    const bool interpolated = Interpolated;
    const quint16 points = InterpolationPoints;
    MessungFile::takeOver(*this, std::move(read));
    FileName = name;
    MessungFile::setDamagedFile(*this, status.ok() ? QString() : name);
    InterpolationPoints = points;
    if (interpolated) SetInterpolation(true);
    return true;
}

namespace {
// "Messung.zolt" -> "Messung (repariert).zolt", in the same folder.
QString repairedName(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    QString name = TMessungInfo::tr("%1 (repariert)").arg(base);
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return info.dir().filePath(name);
}
} // namespace

bool TMessungInfo::Save(bool ask, const QByteArray& masterPassword,
                        const std::vector<Excursion>* excursions) {
    QString name = FileName;
    const bool damaged = LoadedDamaged();
    if (damaged && !ask)
        dialogs().info(tr("Die Datei \"%1\" war beim Laden defekt. Damit das Original erhalten "
                          "bleibt, speichern Sie die Messung bitte unter einem neuen Namen.")
                           .arg(FileName),
                       Dialogs::Owner::MainWindow);
    if (ask || name.isEmpty() || damaged) {
        const auto choice =
            dialogs().saveFile(QString(), QtFileFilter(SaveFilter()), DataFolder(),
                               damaged ? repairedName(FileName) : QString(), ProposedSaveFilter());
        if (!choice) return false;
        name = choice->path;
        if (!QFileInfo(name).fileName().contains(QLatin1Char('.'))) {
            static const char* const extensions[] = {".zolt", ".mref", ".txt"};
            name += QLatin1String(extensions[std::clamp(choice->filterIndex, 0, 2)]);
        }
    }

    const auto owner = Dialogs::Owner::MainWindow;
    const QString writeError = tr("Fehler beim Schreiben der Datei \"%1\".").arg(name);
    const bool textExport = QFileInfo(name).fileName().endsWith(QLatin1String(".txt"));
    if (!ConfirmCodePage(*this, textExport ? StoredTexts::NoMarkers : StoredTexts::All, owner))
        return false;
    if (textExport) {
        // The export shows nothing itself; a failure must not pass for success.
        if (!ExportText(name, excursions)) {
            dialogs().error(writeError, owner);
            return false;
        }
        FileName = name;
        return true;
    }

    const QByteArray password = Password.isEmpty() ? masterPassword : Password;
    const MessungFileStatus status = SaveMessungFile(*this, name, password);
    if (status.result == MessungFileStatus::Result::CannotOpen) {
        dialogs().error(tr("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(name), owner);
        return false;
    }
    if (!status.ok()) {
        dialogs().error(writeError, owner);
        return false;
    }
    Password = password;
    FileName = name;
    damagedFile_.clear(); // what was readable is now a whole file of its own
    return true;
}
