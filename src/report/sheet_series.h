#pragma once

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class TMessungInfo;
class TReferenzInfo;

// One curve as the worksheet export reads it: a name and points (time in s, value in °C).
// The measurement page hands over what its chart draws; zoltctl builds the same curves from
// the documents.
class SheetSeries {
public:
    virtual ~SheetSeries() = default;
    virtual QString name() const = 0;
    virtual qsizetype pointCount() const = 0;
    virtual QPointF point(qsizetype index) const = 0;
};

// The curves of a chart that shows `measurement` with the band of `reference` (or none), in
// chart order: one per channel, then the upper and the lower band edge (empty without a
// reference). The documents must outlive the curves.
std::vector<std::unique_ptr<SheetSeries>> DocumentSeries(const TMessungInfo& measurement,
                                                         const TReferenzInfo* reference);
