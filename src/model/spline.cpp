#include "model/spline.h"

#include <algorithm>
#include <cmath>

namespace {
using Vec = std::array<double, 5>;

Vec unit(int i) {
    Vec v{};
    v[i] = 1.0;
    return v;
}
Vec axpy(double a, const Vec& x, const Vec& y) { // a * x + y
    Vec r;
    for (int j = 0; j < 5; ++j)
        r[j] = a * x[j] + y[j];
    return r;
}
} // namespace

namespace {
// Interval widths and the pivots and multipliers of the tridiagonal solve; false where
// the solve would divide by zero. Equal times do that. Falling times (rows out of order)
// mostly still give a curve through the support points of the evaluated interval, but
// can make a pivot zero.
bool pivots(const std::array<double, 5>& x, std::array<double, 4>& h, std::array<double, 4>& l,
            std::array<double, 4>& mu) {
    for (int i = 0; i < 4; ++i) {
        h[i] = x[i + 1] - x[i];
        if (h[i] == 0) return false;
    }
    l = {1, 0, 0, 0};
    mu = {0, 0, 0, 0};
    for (int i = 1; i <= 3; ++i) {
        l[i] = 2.0 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        if (l[i] == 0) return false;
        mu[i] = h[i] / l[i];
    }
    return true;
}
} // namespace

bool SplineBasis::solvable(const std::array<double, 5>& x) {
    std::array<double, 4> h, l, mu;
    return pivots(x, h, l, mu);
}

SplineBasis::SplineBasis(const std::array<double, 5>& x) {
    std::array<double, 4> h, l, mu;
    if (!pivots(x, h, l, mu)) return;
    x2_ = x[2];

    // Slopes of the support polygon, scaled by 3, as linear forms in the values.
    std::array<Vec, 4> q;
    for (int i = 0; i < 4; ++i) {
        q[i] = Vec{};
        q[i][i + 1] = 3.0 / h[i];
        q[i][i] = -3.0 / h[i];
    }
    // Natural spline: tridiagonal system for the second-order coefficients.
    std::array<Vec, 4> z{};
    for (int i = 1; i <= 3; ++i) {
        Vec alpha;
        for (int j = 0; j < 5; ++j)
            alpha[j] = q[i][j] - q[i - 1][j];
        for (int j = 0; j < 5; ++j)
            z[i][j] = (alpha[j] - h[i - 1] * z[i - 1][j]) / l[i];
    }
    const Vec c3 = z[3]; // c(4) = 0
    const Vec c2 = axpy(-mu[2], c3, z[2]);
    const Vec e2 = unit(2), e3 = unit(3);
    for (int j = 0; j < 5; ++j) {
        b_[j] = (e3[j] - e2[j]) / h[2] - h[2] * (c3[j] + 2.0 * c2[j]) / 3.0;
        c_[j] = c2[j];
        d_[j] = (c3[j] - c2[j]) / (3.0 * h[2]);
    }
    valid_ = true;
}

SplineBasis::Weights SplineBasis::weightsAt(double t) const {
    const double u = t - x2_;
    const double u2 = u * u, u3 = u2 * u;
    Weights w;
    for (int j = 0; j < 5; ++j)
        w.w[j] = b_[j] * u + c_[j] * u2 + d_[j] * u3;
    w.w[2] += 1.0;
    return w;
}

namespace {
// Halves to even, as in the default rounding mode, without a library call (so that a loop
// over many columns stays vectorised). Exact below 2^51; a larger sum comes back just as
// far out on its side and is cut to the limit all the same.
inline double roundHalfEven(double s) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return (s + kShift) - kShift;
}

// The limit keeps a wild curve (falling support times) in range; written so that even a
// sum that is no number ends inside it instead of in an undefined conversion.
inline qint32 limited(double s, double lo, double hi) {
    return static_cast<qint32>(std::max(lo, std::min(hi, roundHalfEven(s))));
}
} // namespace

qint32 SplineBasis::evaluate(const Weights& w, const std::array<double, 5>& y) {
    double s = 0;
    double lo = y[0], hi = y[0];
    for (int j = 0; j < 5; ++j) {
        s += w.w[j] * y[j];
        lo = std::min(lo, y[j]);
        hi = std::max(hi, y[j]);
    }
    return limited(s, lo, hi);
}

void SplineBasis::evaluateColumns(const Weights& w, const double* y, const double* lo,
                                  const double* hi, int count, quint32* out) {
    const double* y0 = y;
    const double* y1 = y + count;
    const double* y2 = y1 + count;
    const double* y3 = y2 + count;
    const double* y4 = y3 + count;
    for (int c = 0; c < count; ++c) {
        // Summed in the order evaluate() sums, so each value is the same to the last bit.
        double s = 0;
        s += w.w[0] * y0[c];
        s += w.w[1] * y1[c];
        s += w.w[2] * y2[c];
        s += w.w[3] * y3[c];
        s += w.w[4] * y4[c];
        out[c] = static_cast<quint32>(limited(s, lo[c], hi[c]));
    }
}
