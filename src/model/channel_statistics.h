#pragma once

#include "model/excursions.h"

#include <QJsonArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class TMessungInfo;

// What a record must show of one channel. Temperatures in °C, times in ms from the start.
// Between two rows the curve is taken as the straight line the chart draws: the mean and
// the standard deviation are those of that line over time. For the band the state of a row
// (inside, above, below, or no band there) holds until the next row.
struct ChannelStatistics {
    int channel = 0;
    int rows = 0;
    double min = 0, max = 0; // the first row that reaches each
    quint32 minMs = 0, maxMs = 0;
    double mean = 0;              // time-weighted
    double standardDeviation = 0; // time-weighted
    double meanKinetic = 0;       // mean kinetic temperature
    quint64 durationMs = 0;       // from the first row to the last
    // With a band: the time inside, above and below it, and the excursions (as the list).
    std::optional<quint64> insideMs, aboveMs, belowMs;
    int excursions = 0;
    quint64 excursionMs = 0; // their total length, first row outside to last
};

// The activation energy of the mean kinetic temperature, in J/mol, unless chosen otherwise.
constexpr double kDefaultActivationEnergy = 83144.0;

// The statistics of every channel, rows taken in the order of their times (rows out of
// order count where their time puts them). A channel without a row has none.
std::vector<ChannelStatistics>
ComputeStatistics(const TMessungInfo& m, const ToleranceBand* band = nullptr,
                  double activationEnergy = kDefaultActivationEnergy);

// The statistics as the reports print them: a line per channel, numbers in the user's locale.
QString StatisticsText(const TMessungInfo& m, const std::vector<ChannelStatistics>& stats);

// The statistics as JSON, one object per channel with its name (temperatures in °C to two
// places, times in ms).
QJsonArray StatisticsJson(const TMessungInfo& m, const std::vector<ChannelStatistics>& stats);
