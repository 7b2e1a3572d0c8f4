/*
 * Turns a list of traffic samples into plain coordinates for the bandwidth graph: plot size, three
 * grid lines, the download and upload polylines and the closed download area. The grid is added
 * for any sample count. The curves need at least two samples, scaled to one peak shared by both
 * rates and spread evenly across the width.
 */
#include "QuillonApp/Presenters/BandwidthSparkline.h"

#include <algorithm>
#include <cmath>

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

BandwidthSparkline computeSparkline(const QList<TorTrafficSnapshot> &samples, double W, double H)
{
    using Point = BandwidthSparkline::Point;
    constexpr double left = BandwidthSparkline::inset;
    constexpr double top = BandwidthSparkline::verticalInset;

    BandwidthSparkline graph;
    // With W 220 and H 128, w is 200 and h is 100, so the grid lines sit at y 39, 64 and 89.
    const double h = std::max(H - 2 * top, 1.0);
    const double w = std::max(W - 2 * left, 1.0);
    graph.plotWidth = w;
    graph.plotHeight = h;

    // The grid runs from 10 to W − 10 even where the plot is held at its 1-point minimum.
    for (int k = 1; k <= 3; ++k) {
        const double y = (h * k) * 0.25 + top;
        graph.gridLines.append(BandwidthSparkline::Line{Point{left, y}, Point{W - left, y}});
    }

    const qsizetype n = samples.size();
    if (n < 2)
        return graph;

    double largest = 0;
    for (const TorTrafficSnapshot &sample : samples) {
        largest = std::max({largest, finiteOrZero(sample.downloadBytesPerSec()),
                            finiteOrZero(sample.uploadBytesPerSec())});
    }
    // A non-finite rate counts as 0 here too, so a NaN or infinity can never become the peak.
    graph.peak = std::max(BandwidthSparkline::minimumPeak, largest);

    // Sample 0 sits at x 10 and the last at w + 10; with w 200 and five samples each step is 50.
    const auto x = [&](qsizetype i) { return (w * double(i)) / double(n - 1) + left; };
    // The peak maps to the top and zero to h + top; with peak 2048, a rate of 1024 gives 100 × 0.5
    // + 14 = 64.
    const auto y = [&](double rate) { return h * (1 - std::min(finiteOrZero(rate) / graph.peak, 1.0)) + top; };
    for (qsizetype i = 0; i < n; ++i) {
        graph.downloadCurve.append(Point{x(i), y(samples.at(i).downloadBytesPerSec())});
        graph.uploadCurve.append(Point{x(i), y(samples.at(i).uploadBytesPerSec())});
    }
    graph.downloadArea = graph.downloadCurve;
    // w + left equals the last sample's x, so the area drops straight down from the curve's last
    // point before running back to its first.
    graph.downloadArea.append(Point{w + left, h + top});
    graph.downloadArea.append(Point{left, h + top});
    return graph;
}
