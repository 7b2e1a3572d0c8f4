#pragma once

#include "QuillonCore/Models/TorTrafficSnapshot.h"

#include <QList>

// The geometry of the bandwidth graph for a canvas of W × H points: three faint grid lines, the
// download curve with its filled area and the upload line, scaled to the largest rate of the
// samples (never below 1024 bytes per second). Pure numbers; the painter only strokes and
// fills them with the constants below.
struct BandwidthSparkline
{
    struct Point
    {
        double x = 0;
        double y = 0;
        bool operator==(const Point &other) const = default;
    };

    struct Line
    {
        Point from;
        Point to;
        bool operator==(const Line &other) const = default;
    };

    static constexpr double inset = 10;        // left and right
    static constexpr double verticalInset = 14; // top and bottom
    static constexpr double minimumPeak = 1024;
    static constexpr double gridLineWidth = 1;
    static constexpr double gridOpacity = 0.08; // white
    static constexpr double areaOpacity = 0.16; // of the download colour
    static constexpr double downloadLineWidth = 2;
    static constexpr double uploadLineWidth = 1.8;
    // Both lines: round caps, round joins, miter limit 10, no dash.
    static constexpr double miterLimit = 10;

    double plotLeft = inset;
    double plotTop = verticalInset;
    double plotWidth = 1;  // w = max(W − 20, 1)
    double plotHeight = 1; // h = max(H − 28, 1)
    QList<Line> gridLines; // at a quarter, half and three quarters of the plot height
    double peak = minimumPeak;
    // Empty with fewer than two samples.
    QList<Point> downloadCurve;
    QList<Point> downloadArea; // the curve, then the bottom right and bottom left corners; closed
    QList<Point> uploadCurve;

    bool operator==(const BandwidthSparkline &other) const = default;
};

// The graph of `samples` (oldest first) on a W × H canvas. A rate that is not a finite number
// counts as 0.
BandwidthSparkline computeSparkline(const QList<TorTrafficSnapshot> &samples, double width, double height);
