#pragma once

#include "TaviKit/Design/Suite/TaviOffloadStepPill.h"
#include "TaviKit/Design/Suite/TaviSuiteBadge.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/Records/PellucidOffloadLiveProgress.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the memory-offload progress banner shows for one progress record:
// header (spinner or seal, step badge, phase, bytes, percentage, Cancel or
// close), the progress bar, the detail line and the four step pills, with the
// sizes of the regular or the compact banner.
struct TaviOffloadBanner
{
    Q_GADGET
    QML_VALUE_TYPE(offloadBanner)
    Q_PROPERTY(QColor accentColor MEMBER accentColor)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(bool showsSpinner MEMBER showsSpinner)
    Q_PROPERTY(QString statusSymbol MEMBER statusSymbol)
    Q_PROPERTY(QColor statusSymbolColor MEMBER statusSymbolColor)
    Q_PROPERTY(TaviSuiteBadge stepBadge MEMBER stepBadge)
    Q_PROPERTY(QString phaseTitle MEMBER phaseTitle)
    Q_PROPERTY(QColor phaseTitleColor MEMBER phaseTitleColor)
    Q_PROPERTY(QString bytesText MEMBER bytesText)
    Q_PROPERTY(QColor secondaryColor MEMBER secondaryColor)
    Q_PROPERTY(QString percentText MEMBER percentText)
    Q_PROPERTY(bool showsCancel MEMBER showsCancel)
    Q_PROPERTY(QString cancelText MEMBER cancelText)
    Q_PROPERTY(bool showsDismiss MEMBER showsDismiss)
    Q_PROPERTY(QString dismissSymbol MEMBER dismissSymbol)
    Q_PROPERTY(QColor dismissColor MEMBER dismissColor)
    Q_PROPERTY(QString dismissText MEMBER dismissText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(double minimumFill MEMBER minimumFill)
    Q_PROPERTY(QColor trackColor MEMBER trackColor)
    Q_PROPERTY(QColor fillStartColor MEMBER fillStartColor)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(int detailLines MEMBER detailLines)
    Q_PROPERTY(bool showsSteps MEMBER showsSteps)
    Q_PROPERTY(QList<TaviOffloadStepPill> steps MEMBER steps)
    Q_PROPERTY(double rowSpacing MEMBER rowSpacing)
    Q_PROPERTY(double horizontalPadding MEMBER horizontalPadding)
    Q_PROPERTY(double verticalPadding MEMBER verticalPadding)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius)
    Q_PROPERTY(double statusSymbolSize MEMBER statusSymbolSize)
    Q_PROPERTY(double badgeFontSize MEMBER badgeFontSize)
    Q_PROPERTY(double titleFontSize MEMBER titleFontSize)
    Q_PROPERTY(double bytesFontSize MEMBER bytesFontSize)
    Q_PROPERTY(double percentFontSize MEMBER percentFontSize)
    Q_PROPERTY(double cancelFontSize MEMBER cancelFontSize)
    Q_PROPERTY(double barHeight MEMBER barHeight)
    Q_PROPERTY(double detailFontSize MEMBER detailFontSize)

public:
    struct Inputs
    {
        PellucidOffloadLiveProgress progress;
        TaviLanguage language = TaviLanguage::en;
        bool compact = false;
        bool hasCancel = false;  // the host handles Cancel
        bool hasDismiss = false; // the host handles the close button
    };

    QColor accentColor;
    QColor backgroundColor; // accent 0.12
    QColor borderColor;     // accent 0.4
    bool showsSpinner = false;
    QString statusSymbol; // when not spinning
    QColor statusSymbolColor;
    TaviSuiteBadge stepBadge;
    QString phaseTitle;
    QColor phaseTitleColor;
    QString bytesText; // empty: hidden
    QColor secondaryColor;
    QString percentText;
    bool showsCancel = false;
    QString cancelText;
    bool showsDismiss = false;
    QString dismissSymbol;
    QColor dismissColor;
    QString dismissText; // what screen readers and the tooltip call the close button
    // The fill's share of the track, within 0...1, and its least width in points.
    double fraction = 0;
    double minimumFill = 0;
    QColor trackColor;
    QColor fillStartColor; // accent 0.75 at the leading edge, the accent at the trailing one
    QString detail;        // empty: hidden
    int detailLines = 1;
    bool showsSteps = false;
    QList<TaviOffloadStepPill> steps;
    double rowSpacing = 0;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = 0;
    double statusSymbolSize = 0;
    double badgeFontSize = 0;
    double titleFontSize = 0;
    double bytesFontSize = 0;
    double percentFontSize = 0;
    double cancelFontSize = 0;
    double barHeight = 0;
    double detailFontSize = 0;

    bool operator==(const TaviOffloadBanner &) const = default;

    static TaviOffloadBanner build(const Inputs &inputs);
};
