#pragma once

#include <QtGlobal>

#include <array>

// The natural cubic spline through five support points, evaluated on the interval from
// the third to the fourth point. The times fix the spline's shape, so everything that
// depends on them alone is worked out once and shared by every channel of a gap: a value
// is then a weighted sum of the five support values.
class SplineBasis {
public:
    // Times of the support points. Two equal neighbours (or falling times that make the
    // solve divide by zero) make valid() false.
    explicit SplineBasis(const std::array<double, 5>& x);

    bool valid() const { return valid_; }
    // Whether a basis on these times would be valid, without building it.
    static bool solvable(const std::array<double, 5>& x);

    struct Weights {
        std::array<double, 5> w;
    };
    Weights weightsAt(double t) const;

    // The rounded value (halves to even), limited to the range of the support values.
    static qint32 evaluate(const Weights& w, const std::array<double, 5>& y);
    // evaluate() for `count` columns at once, each value the same as evaluate() gives: `y`
    // holds the five support values column after column (y[j * count + c]), `lo` and `hi`
    // the smallest and largest of each column's five. Written to out[c] as stored cells.
    static void evaluateColumns(const Weights& w, const double* y, const double* lo,
                                const double* hi, int count, quint32* out);

private:
    bool valid_ = false;
    double x2_ = 0;
    // Coefficients of b, c and d on the evaluated interval, per support value.
    std::array<double, 5> b_{}, c_{}, d_{};
};
