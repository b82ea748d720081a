/*
 * Turns a measurement and its report input into the report engine's variables and fields.
 * DefineReportVariables sets the per-report values once per job, including the legend as rich text
 * and the excursion list. DefineSampleFields gives the designer placeholder field values.
 * DefineRowFields sets the same field names from one data row before each record. Both the channel
 * variables and the row fields are placed through ReportSlots, so a channel has the same slot
 * number in both.
 */
#include "report/report_data.h"

#include "model/excursions.h"
#include "model/messung_info.h"
#include "platform/colors.h"
#include "platform/locale_text.h"
#include "platform/ole_date.h"
#include "report/report_job.h"

#include <QLocale>
#include <QStringList>

namespace {
// A channel name inside the rich text: the characters that would end or open a group are
// escaped, so any name keeps the legend readable.
QString RtfText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each backslash and brace gets a backslash in front, e.g. "a{b}" becomes "a\{b\}", so a
        // name can neither close the legend's group nor start a control word.
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Boolean variables and fields are passed to the engine as the texts "1" and "0".
QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QString LegendRtf(const QVector<ReportCurve>& curves) {
    const QString crlf = QStringLiteral("\r\n");
    QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0\\fswiss Arial}}{\\colortbl;");
    // The colour table opens with a lone ";" as its empty first entry, so curve i's colour is
    // entry i + 1. That is why the lines below use \cf with i + 1; two curves give \cf1 and \cf2.
    for (const ReportCurve& c : curves)
        rtf += RtfColorEntry(c.color);
    rtf += QLatin1Char('}');
    for (int i = 0; i < curves.size(); ++i)
        rtf += crlf +
               QStringLiteral("{\\f0\\cf%1 %2 \\par}").arg(i + 1).arg(RtfText(curves[i].caption));
    // The closing brace, on its own line, ends the document group opened at the start.
    rtf += crlf + QLatin1Char('}');
    return rtf;
}

void DefineReportVariables(ReportJob& job, const ReportInput& input) {
    const TMessungInfo& m = *input.measurement;
    job.DefineVariableExtHandle(QStringLiteral("Graph_Bitmap"), input.chart,
                                ReportJob::kDrawingHandle);
    job.DefineVariableExt(QStringLiteral("Graph_Legende"), LegendRtf(input.curves),
                          ReportJob::kRtf);
    job.DefineVariableExt(QStringLiteral("Analyse_KanalNr"), QString::number(input.analysisChannel),
                          ReportJob::kNumeric);
    job.DefineVariableExt(QStringLiteral("Analyse_MaxTemperatur"), input.maxTemperature,
                          ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Analyse_MaxPosSteigung"), input.maxAscSlope,
                          ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Analyse_MaxNegSteigung"), input.maxDescSlope,
                          ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_Titel"), m.Title, ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_GemessenVon"), m.User, ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_Beschreibung"), m.Description, ReportJob::kText);
    const QDateTime start = fromOleDate(m.StartTime);
    job.DefineVariableExt(QStringLiteral("Messung_Datum"),
                          QLocale().toString(start.date(), QLocale::ShortFormat), ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_Zeit"), LongTimeText(start.time()),
                          ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_Dateiname"), m.FileName, ReportJob::kText);
    job.DefineVariableExt(QStringLiteral("Messung_AnzahlWerte"), QString::number(m.RowCount()),
                          ReportJob::kNumeric);
    job.DefineVariableExt(QStringLiteral("Messung_Geschuetzt"), Flag(!m.Password.isEmpty()),
                          ReportJob::kBoolean);
    // Eight slotOf: the larger of the USB models' and the serial model's channel counts.
    const std::vector<int> slotOf = ReportSlots(m);
    // Each slot takes the first channel mapped to it. A slot no channel took is named "Unbekannt"
    // and marked inactive, so all eight slots' variables are defined in every case.
    for (int slot = 1; slot <= 8; ++slot) {
        const TKanalInfo* found = nullptr;
        for (int i = 0; i < m.ChannelCount() && !found; ++i)
            if (slotOf[static_cast<std::size_t>(i)] == slot) found = m.GetChannel(i);
        job.DefineVariableExt(QStringLiteral("Kanal_%1_Name").arg(slot),
                              found ? found->Name : QStringLiteral("Unbekannt"), ReportJob::kText);
        job.DefineVariableExt(QStringLiteral("Kanal_%1_Aktiv").arg(slot), Flag(found != nullptr),
                              ReportJob::kBoolean);
    }
    // Excursions from the tolerance band: whether a band is shown, then how many and which.
    const auto& excursions = input.excursions;
    job.DefineVariableExt(QStringLiteral("Referenz_Angezeigt"), Flag(excursions.has_value()),
                          ReportJob::kBoolean);
    // Without a band the count is 0 and the list is empty, so the same variable names exist either
    // way.
    job.DefineVariableExt(QStringLiteral("Abweichungen_Anzahl"),
                          QString::number(excursions ? excursions->size() : 0),
                          ReportJob::kNumeric);
    job.DefineVariableExt(QStringLiteral("Abweichungen"),
                          excursions ? ExcursionListText(m, *excursions) : QString(),
                          ReportJob::kText);
    // After the variables templates have always had: each channel's statistics.
    job.DefineVariableExt(QStringLiteral("Statistik"), input.statistics, ReportJob::kText);
}

QString ExcursionListText(const TMessungInfo& m, const std::vector<Excursion>& excursions) {
    QStringList lines;
    for (const Excursion& e : excursions) {
        // When the channel cannot be found, its line gets an empty name instead of being skipped.
        const TKanalInfo* channel = m.GetChannel(e.channel);
        lines << ExcursionTexts::Line(e, channel ? channel->Name : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

void DefineSampleFields(ReportJob& job) {
    job.DefineFieldStart();
    // These names must match the ones DefineRowFields sets for each row.
    job.DefineFieldExt(QStringLiteral("Daten_Zeit"), QStringLiteral("1000.0"), ReportJob::kNumeric);
    for (int slot = 1; slot <= 8; ++slot)
        job.DefineFieldExt(QStringLiteral("Daten_Wert_Kanal%1").arg(slot), QStringLiteral("0.0"),
                           ReportJob::kNumeric);
    job.DefineFieldExt(QStringLiteral("Daten_EchterMesswert"), QStringLiteral("1"),
                       ReportJob::kBoolean);
}

std::vector<int> ReportSlots(const TMessungInfo& m) {
    // One slot per channel, where 0 means none yet; taken is indexed by slot number, so its index
    // 0 stays unused.
    std::vector<int> slotOf(static_cast<std::size_t>(std::max(0, m.ChannelCount())), 0);
    bool taken[9] = {};
    for (int i = 0; i < m.ChannelCount(); ++i) {
        const int device = m.GetChannel(i)->DeviceChannel;
        // First pass: a device channel from 1 to 8 claims its slot unless an earlier channel holds
        // it. Duplicates and out-of-range values wait for the second pass.
        if (device >= 1 && device <= 8 && !taken[device]) {
            slotOf[static_cast<std::size_t>(i)] = device;
            taken[device] = true;
        }
    }
    int next = 1;
    // Second pass: channels still at 0 take the lowest free slot. next only moves forward because
    // taken only fills up. For example, device channels 2, 2, 0 give slots 2, 1, 3.
    for (int& slot : slotOf) {
        if (slot != 0) continue;
        while (next <= 8 && taken[next])
            ++next;
        // All eight slots are in use, so the remaining channels keep 0.
        if (next > 8) break;
        slot = next;
        taken[next] = true;
    }
    return slotOf;
}

void DefineRowFields(ReportJob& job, const TMessungInfo& m, int row) {
    // A row holds the time first, then one cell per channel in channel order; its last cell, at
    // RowStride() - 1, is the real-measurement flag.
    const quint32* cells = m.RowData(row);
    job.DefineFieldExt(QStringLiteral("Daten_Zeit"), QString::number(cells[0]),
                       ReportJob::kNumeric);
    // Channels with slot 0 define no field.
    const std::vector<int> slotOf = ReportSlots(m);
    for (int i = 0; i < m.ChannelCount(); ++i)
        if (const int slot = slotOf[static_cast<std::size_t>(i)]; slot > 0)
            job.DefineFieldExt(QStringLiteral("Daten_Wert_Kanal%1").arg(slot),
                               QString::number(CellValue(cells[i + 1])), ReportJob::kNumeric);
    job.DefineFieldExt(QStringLiteral("Daten_EchterMesswert"),
                       QString::number(cells[m.RowStride() - 1]), ReportJob::kBoolean);
}
