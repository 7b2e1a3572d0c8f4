/*
 * Estimates how far one image's content is shifted in the other. Both images become luma pyramids,
 * halved together while the larger side exceeds 64 and every side is at least 16. Every shift is
 * scored by normalised correlation on the coarsest level, then each finer level searches two
 * pixels around the doubled shift. The result is in pixels of the full-size planes, with y
 * pointing up.
 */
#include "TaviKit/SystemAccess/TaviImageRegistration.h"

#include "TaviKit/SystemAccess/TaviLumaPlane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace TaviImageRegistration {

namespace {

constexpr int kCoarsestSide = 64;
constexpr int kRefineRadius = 2;

struct Shift {
    int x = 0;
    int y = 0;
};

// The normalised correlation of from(x, y) with to(x + sx, y + sy) over their overlap; none
// when the overlap is smaller than `minimumArea` or flat in either image.
std::optional<double> score(const TaviLumaPlane &from, const TaviLumaPlane &to, Shift shift, qsizetype minimumArea)
{
    const int x0 = std::max(0, -shift.x);
    const int y0 = std::max(0, -shift.y);
    // Overlap in `from` coordinates: with both images 100 wide and sx = 30, x runs from 0 to 70,
    // matched with columns 30 to 100 of `to`.
    const int x1 = std::min(from.width(), to.width() - shift.x);
    const int y1 = std::min(from.height(), to.height() - shift.y);
    if (x1 <= x0 || y1 <= y0 || qsizetype(x1 - x0) * (y1 - y0) < minimumArea)
        return std::nullopt;
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (int y = y0; y < y1; ++y) {
        const float *a = from.row(y);
        // Offsetting by shift.x lets b[x] read to(x + sx); x starts at or above -sx, so the index
        // is never negative.
        const float *b = to.row(y + shift.y) + shift.x;
        for (int x = x0; x < x1; ++x) {
            const double va = a[x];
            const double vb = b[x];
            sumA += va;
            sumB += vb;
            sumAA += va * va;
            sumBB += vb * vb;
            sumAB += va * vb;
        }
    }
    const double n = double(x1 - x0) * (y1 - y0);
    const double varA = sumAA - sumA * sumA / n;
    const double varB = sumBB - sumB * sumB / n;
    // The variance limit scales with n, so a near-constant overlap gives no score instead of
    // dividing by almost zero; a returned score lies in -1 to 1.
    if (varA <= 1e-6 * n || varB <= 1e-6 * n)
        return std::nullopt;
    return (sumAB - sumA * sumB / n) / std::sqrt(varA * varB);
}

qsizetype minimumOverlap(const TaviLumaPlane &from, const TaviLumaPlane &to)
{
    const qsizetype smaller = std::min(qsizetype(from.width()) * from.height(), qsizetype(to.width()) * to.height());
    // A quarter of the smaller image's area: 64 x 48 and 64 x 64 need 768 overlapping pixels, so
    // tiny edge overlaps cannot win.
    return std::max<qsizetype>(1, smaller / 4);
}

// The best-scoring shift among the candidates; ties go to the smaller shift.
std::optional<Shift> best(const TaviLumaPlane &from, const TaviLumaPlane &to, int xBegin, int xEnd, int yBegin,
                          int yEnd)
{
    const qsizetype minimumArea = minimumOverlap(from, to);
    std::optional<Shift> found;
    double bestScore = -std::numeric_limits<double>::infinity();
    int bestLength = 0;
    for (int sy = yBegin; sy <= yEnd; ++sy) {
        for (int sx = xBegin; sx <= xEnd; ++sx) {
            const std::optional<double> value = score(from, to, {sx, sy}, minimumArea);
            if (!value)
                continue;
            const int length = sx * sx + sy * sy;
            // Scores within 1e-9 of each other count as equal, and then the shift with the smaller
            // squared length wins.
            if (*value > bestScore + 1e-9 || (std::abs(*value - bestScore) <= 1e-9 && length < bestLength)) {
                bestScore = *value;
                bestLength = length;
                found = Shift{sx, sy};
            }
        }
    }
    return found;
}

} // namespace

std::optional<QPointF> translation(const TaviBitmapImage &fromImage, const TaviBitmapImage &toImage)
{
    if (fromImage.isNull() || toImage.isNull())
        return std::nullopt;
    std::vector<TaviLumaPlane> fromLevels{TaviLumaPlane(fromImage)};
    std::vector<TaviLumaPlane> toLevels{TaviLumaPlane(toImage)};
    const auto largestSide = [](const TaviLumaPlane &plane) { return std::max(plane.width(), plane.height()); };
    while (std::max(largestSide(fromLevels.back()), largestSide(toLevels.back())) > kCoarsestSide
           && std::min({fromLevels.back().width(), fromLevels.back().height(), toLevels.back().width(),
                        toLevels.back().height()}) >= 16) {
        fromLevels.push_back(fromLevels.back().halved());
        toLevels.push_back(toLevels.back().halved());
    }

    const TaviLumaPlane &coarseFrom = fromLevels.back();
    const TaviLumaPlane &coarseTo = toLevels.back();
    // The range covers every shift that leaves at least one column and one row of overlap;
    // minimumOverlap rejects the thin ones.
    std::optional<Shift> shift = best(coarseFrom, coarseTo, -(coarseFrom.width() - 1), coarseTo.width() - 1,
                                      -(coarseFrom.height() - 1), coarseTo.height() - 1);
    if (!shift)
        return std::nullopt;
    for (int level = int(fromLevels.size()) - 2; level >= 0; --level) {
        // A coarse shift of (3, -1) becomes a guess of (6, -2), and x from 4 to 8 and y from -4 to
        // 0 are searched.
        const Shift guess{2 * shift->x, 2 * shift->y};
        const std::optional<Shift> refined = best(fromLevels[level], toLevels[level], guess.x - kRefineRadius,
                                                  guess.x + kRefineRadius, guess.y - kRefineRadius,
                                                  guess.y + kRefineRadius);
        if (refined)
            shift = refined;
        else
            shift = guess;
    }
    // y is negated: content lying 3 rows lower in `to` gives -3.
    return QPointF(shift->x, -shift->y);
}

} // namespace TaviImageRegistration
