// The text export of a measurement: an info section and a semicolon-separated table.

#include "model/excursions.h"
#include "model/file_io.h"
#include "model/messung_info.h"
#include "platform/locale_text.h"
#include "platform/ole_date.h"
#include "platform/win1252.h"

#include <QLocale>
#include <QSaveFile>

#include <charconv>
#include <vector>

namespace {
// The longest entry: a sign and ten digits, then the separator.
constexpr std::size_t kMaxEntry = 12;

template <typename T> char* putNumber(char* p, T value) {
    p = std::to_chars(p, p + kMaxEntry, value).ptr;
    *p++ = ';';
    return p;
}
} // namespace

bool TMessungInfo::ExportText(const QString& fileName,
                              const std::vector<Excursion>* excursions) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    OutputStream out(file);

    const QLocale locale;
    const QDateTime start = fromOleDate(StartTime);
    const QString date =
        start.isValid() ? locale.toString(start.date(), QLocale::ShortFormat) : QString();
    const QString time = start.isValid() ? LongTimeText(start.time()) : QString();
    const auto line = [](const QString& text) { return toWin1252(text) + "\r\n"; };
    const auto entry = [&](const QString& key, const QString& value) {
        return line(key + QLatin1Char('=') + value);
    };
    QByteArray head;
    head += line(QLatin1Char('[') + tr("Messungsinfo") + QLatin1Char(']'));
    head += entry(tr("Datum"), date);
    head += entry(tr("Zeit"), time);
    head += entry(tr("Bezeichnung"), Title);
    head += entry(tr("Benutzer"), User);
    head += entry(tr("Info"), Description);
    head += "\r\n";
    if (excursions) {
        // Raw like the rows: times of the first and last row outside in ms, the distance
        // beyond the band in whole tenths (below it negative).
        head += line(QLatin1Char('[') + tr("Abweichungen") + QLatin1Char(']'));
        head += line(tr("Kanal") + QLatin1Char(';') + tr("Beginn") + QLatin1Char(';') + tr("Ende") +
                     QLatin1Char(';') + tr("Abweichung") + QLatin1Char(';'));
        for (const Excursion& e : *excursions) {
            const TKanalInfo* channel = GetChannel(e.channel);
            head += line(QStringLiteral("%1;%2;%3;%4;")
                             .arg(channel ? channel->Name : QString(), QString::number(e.startMs),
                                  QString::number(e.endMs),
                                  QString::number(ExcursionTexts::WholeTenths(e.peak))));
        }
        head += "\r\n";
    }
    head += line(QLatin1Char('[') + tr("Messungsdaten") + QLatin1Char(']'));
    out.write(head);

    if (ChannelCount() > 0) {
        QString header = tr("Zeit") + QLatin1Char(';');
        for (const TKanalInfo& c : channels_)
            header += c.Name + QLatin1Char(';');
        header += tr("Originalwert") + QLatin1Char(';');
        out.write(line(header));

        // Every entry of every row, the measured flag included; temperatures as signed
        // decimals, times and the flag unsigned. Rows are formatted into one buffer that
        // goes out whenever it is full.
        const std::size_t rowText = stride_ * kMaxEntry + 2;
        std::vector<char> buffer(OutputStream::kChunk + rowText);
        char* const begin = buffer.data();
        char* const full = begin + OutputStream::kChunk;
        char* p = begin;
        const std::size_t last = stride_ - 1;
        const quint32* row = rows_.data();
        const quint32* const end = row + rows_.size();
        for (; row < end; row += stride_) {
            p = putNumber(p, row[0]);
            for (std::size_t i = 1; i < last; ++i)
                p = putNumber(p, CellValue(row[i]));
            p = putNumber(p, row[last]);
            *p++ = '\r';
            *p++ = '\n';
            if (p >= full) {
                out.write(begin, p - begin);
                p = begin;
            }
        }
        out.write(begin, p - begin);
    }
    return CommitSaveFile(file, out.flush());
}
