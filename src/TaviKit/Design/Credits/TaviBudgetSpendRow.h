#pragma once

#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One spending line of the budget summary: "Today  12 / 50 cr (24%)" with a bar when the line
// has a cap, "Today  3 cr · No cap" without one.
struct TaviBudgetSpendRow
{
    Q_GADGET
    QML_VALUE_TYPE(budgetSpendRow)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString valueText MEMBER valueText)
    Q_PROPERTY(bool hasCap MEMBER hasCap)
    Q_PROPERTY(double barRatio MEMBER barRatio)
    Q_PROPERTY(QColor barTint MEMBER barTint)

public:
    QString label{};
    QString valueText{};
    bool hasCap = false;  // the value in primary medium type and the bar shown
    double barRatio = 0;  // 0...1; 0 draws the track alone, anything above at least a 4-point stub
    QColor barTint{};

    bool operator==(const TaviBudgetSpendRow &) const = default;

    struct Input {
        QString label;
        double spent = 0;
        std::optional<double> limit{};
        std::optional<double> ratio{};
        bool exceeded = false;
    };
    static TaviBudgetSpendRow present(const Input &input, TaviLanguage language);

    // ratio x 100 rounded half away from zero, at most 999; NaN gives 0, and nothing overflows.
    static qint64 percentage(double ratio);
    // danger when exceeded or at 1 and above, warning from 0.8, else success.
    static TaviCreditsTone barTone(double ratio, bool exceeded);
};
