#pragma once

#include "model/excursions.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

class ReportJob;
class TMessungInfo;

// One entry of the page's curve list: a channel series of the chart.
struct ReportCurve {
    QString caption;
    QColor color;
};

// What a measurement report shows besides the measurement itself.
struct ReportInput {
    const TMessungInfo* measurement = nullptr;
    QVector<ReportCurve> curves;
    int analysisChannel = 0;
    QString maxTemperature; // the analysis labels' texts ("Unbekannt" before an analysis)
    QString maxAscSlope;
    QString maxDescSlope;
    QImage chart; // white background, black bands
    // Each channel's statistics, a line per channel (empty: none).
    QString statistics;
    // The excursions from the tolerance band while the page shows one, else nothing.
    std::optional<std::vector<Excursion>> excursions;
};

// The excursions as text for the report, one line per excursion.
QString ExcursionListText(const TMessungInfo& m, const std::vector<Excursion>& excursions);

// The legend as rich text: a colour table with one entry per curve, then one line per curve
// in its colour.
QString LegendRtf(const QVector<ReportCurve>& curves);

// The report variables in their order.
void DefineReportVariables(ReportJob& job, const ReportInput& input);
// The list report's fields with the sample values the designer shows.
void DefineSampleFields(ReportJob& job);
// The fields of row `row`, unscaled: time in ms, readings in tenths of a degree.
void DefineRowFields(ReportJob& job, const TMessungInfo& m, int row);
// The report slot (1 to 8) of each channel: its device channel where that is a slot no
// other channel took before, otherwise the first free slot in channel order (channels
// loaded from a file without device channels); 0 when all eight are taken.
std::vector<int> ReportSlots(const TMessungInfo& m);
