/*
 * Adapts a measurement and an optional reference to the SheetSeries interface without copying
 * their data. Each series keeps a reference or pointer to its document and converts one row on
 * each point() call. Times in ms become seconds and stored tenths become °C. For example, 12500 ms
 * with the value 215 gives the point (12.5, 21.5).
 */
#include "report/sheet_series.h"

#include "model/messung_info.h"
#include "model/referenz_info.h"

namespace {
class ChannelSeries : public SheetSeries {
public:
    ChannelSeries(const TMessungInfo& m, int channel) : m_(m), channel_(channel) {}
    QString name() const override { return m_.GetChannel(channel_)->Name; }
    qsizetype pointCount() const override { return m_.RowCount(); }
    QPointF point(qsizetype i) const override {
        const int row = static_cast<int>(i);
        // The x value is the row's time and the y value is this channel's value in the same row,
        // so every channel series has the measurement's full row count.
        return {m_.GetTime(row) / 1000.0, m_.GetValue(row, channel_) / 10.0};
    }

private:
    const TMessungInfo& m_;
    int channel_;
};

class BandSeries : public SheetSeries {
public:
    BandSeries(const TReferenzInfo* ref, bool upper) : ref_(ref), upper_(upper) {}
    QString name() const override {
        return upper_ ? QStringLiteral("RefUpperSeries") : QStringLiteral("RefLowerSeries");
    }
    qsizetype pointCount() const override {
        // Without a reference, or with one of fewer than three channels, the band series reports
        // no points, so a caller that loops up to pointCount() never reaches the dereference in
        // point().
        return ref_ && ref_->ChannelCount() >= 3 ? ref_->RowCount() : 0;
    }
    QPointF point(qsizetype i) const override {
        const int row = static_cast<int>(i);
        // The band edges are in tenths like the channel values and are scaled the same way.
        const qint64 edge = upper_ ? ref_->UpperLimit(row) : ref_->LowerLimit(row);
        return {ref_->GetTime(row) / 1000.0, edge / 10.0};
    }

private:
    const TReferenzInfo* ref_;
    bool upper_;
};
} // namespace

std::vector<std::unique_ptr<SheetSeries>> DocumentSeries(const TMessungInfo& measurement,
                                                         const TReferenzInfo* reference) {
    std::vector<std::unique_ptr<SheetSeries>> series;
    // One series per channel in channel order comes first. Both band series always follow, even
    // when empty, so the list holds ChannelCount() + 2 entries.
    for (int c = 0; c < measurement.ChannelCount(); ++c)
        series.push_back(std::make_unique<ChannelSeries>(measurement, c));
    series.push_back(std::make_unique<BandSeries>(reference, true));
    series.push_back(std::make_unique<BandSeries>(reference, false));
    return series;
}
