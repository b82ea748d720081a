#pragma once

#include <qcustomplot.h>

#include <array>
#include <iterator>
#include <vector>

class TMessungInfo;

// Minimum and maximum of one channel per block of rows, in a few levels each four times
// coarser, so the extremes of any run of rows take a few dozen reads instead of one per row.
// Holds complete blocks only; a query never reaches past the rows it was built from.
class RowPyramid {
public:
    static constexpr int kBaseRows = 16; // rows per block of the finest level
    static constexpr int kFanout = 4;
    static constexpr int kLevels = 6;

    void clear();
    // Takes in the rows of `m` past those already covered (all of them after clear()).
    void extend(const TMessungInfo& m, int channel);
    int rows() const { return rows_; }
    // Lowest and highest value in tenths of rows [first, last), first < last <= rows().
    void range(const TMessungInfo& m, int channel, int first, int last, qint32& low,
               qint32& high) const;
    std::size_t bytes() const;

private:
    int rows_ = 0;
    // Per level: minimum and maximum of each block, one after the other.
    std::array<std::vector<qint32>, kLevels> levels_;
};

class TRowCurve;

// A read-only view of a curve's points in key order, shaped like QCPGraph's data() for the
// code that reads curves point by point (exports, tests).
class TRowCurveData {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QCPGraphData;
        using difference_type = int;
        using reference = QCPGraphData;
        struct pointer {
            QCPGraphData point;
            const QCPGraphData* operator->() const { return &point; }
        };

        const_iterator() = default;
        const_iterator(const TRowCurve* curve, int index) : curve_(curve), index_(index) {}
        QCPGraphData operator*() const;
        pointer operator->() const { return {**this}; }
        QCPGraphData operator[](int n) const { return *(*this + n); }
        const_iterator& operator++() { return ++index_, *this; }
        const_iterator& operator--() { return --index_, *this; }
        const_iterator operator++(int) { return {curve_, index_++}; }
        const_iterator operator--(int) { return {curve_, index_--}; }
        const_iterator& operator+=(int n) { return index_ += n, *this; }
        const_iterator& operator-=(int n) { return index_ -= n, *this; }
        friend const_iterator operator+(const_iterator it, int n) { return it += n; }
        friend const_iterator operator+(int n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, int n) { return it -= n; }
        friend int operator-(const const_iterator& a, const const_iterator& b) {
            return a.index_ - b.index_;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

    private:
        const TRowCurve* curve_ = nullptr;
        int index_ = 0;
    };

    explicit TRowCurveData(const TRowCurve& curve) : curve_(curve) {}
    int size() const;
    bool isEmpty() const { return size() == 0; }
    const_iterator constBegin() const { return {&curve_, 0}; }
    const_iterator constEnd() const { return {&curve_, size()}; }
    const_iterator at(int index) const { return {&curve_, index}; }

private:
    const TRowCurve& curve_;
};

// One channel of a measurement drawn straight from its row table: no copy of the points,
// one vertical minimum-to-maximum stroke per pixel column where rows crowd, the points
// themselves where they do not. Keys are seconds (plus the key offset), values degrees.
// The measurement must outlive the curve; rows may be appended at any time, any other
// change of the rows needs rebuild().
class TRowCurve : public QCPAbstractPlottable {
    Q_OBJECT
public:
    TRowCurve(QCPAxis* keyAxis, QCPAxis* valueAxis, const TMessungInfo* measurement = nullptr,
              int channel = 0);

    void setSource(const TMessungInfo* measurement, int channel);
    const TMessungInfo* measurement() const { return measurement_; }
    int channel() const { return channel_; }
    // Shifts every point by this many seconds (a run laid over another).
    void setKeyOffset(double seconds);
    double keyOffset() const { return keyOffset_; }
    // Forgets what was derived from the rows and takes them in again.
    void rebuild();
    // Draws and reads nothing until the next rebuild(), while other code rewrites the rows.
    void suspend();
    // Takes in rows appended since (drawing and reading do it themselves as well).
    void sync() const;

    const TRowCurveData* data() const { return &data_; }
    int pointCount() const;
    // The point at `index` in key order.
    QCPGraphData point(int index) const;
    // Lowest and highest value in tenths, over all rows; false without rows.
    bool valueExtent(qint32& low, qint32& high) const;
    // Memory the curve keeps beside the rows.
    std::size_t bytes() const;

    // What one pixel column of the key axis draws: a single point, or the first, lowest,
    // highest and last value of the rows falling into it (tenths).
    struct Column {
        int pixel = 0; // the column, floor of the key's pixel position
        int rows = 0;
        int firstIndex = 0; // in key order
        qint32 first = 0, last = 0, low = 0, high = 0;
    };
    // The columns of the visible key range holding rows, left to right.
    std::vector<Column> columns() const;

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    bool usable() const;
    int rowOf(int index) const { return order_.empty() ? index : order_[index]; }
    quint32 timeAt(int index) const;
    qint32 valueAt(int index) const;
    double keyOf(int index) const { return timeAt(index) / 1000.0 + keyOffset_; }
    // The extremes of indices [first, last) in key order.
    void extremes(int first, int last, qint32& low, qint32& high) const;
    // First index in [from, to) whose key lies at or right of pixel column `pixel` (`to`
    // when none); `guess` is where to look first.
    int firstAtColumn(int from, int to, double pixel, int guess = -1) const;
    QVector<QPointF> linePoints() const;

    const TMessungInfo* measurement_ = nullptr;
    int channel_ = 0;
    double keyOffset_ = 0;
    bool suspended_ = false;
    TRowCurveData data_{*this};
    // Derived from the rows, brought up to date by sync().
    mutable RowPyramid pyramid_;
    mutable int synced_ = 0;
    mutable quint32 lastTime_ = 0;
    mutable qint32 low_ = 0, high_ = 0;
    mutable quint32 timeLow_ = 0, timeHigh_ = 0;
    // Set once a row's time lies before its predecessor's: the rows in key order (stable),
    // and the extremes are found by walking them instead of the pyramid.
    mutable std::vector<int> order_;
};
