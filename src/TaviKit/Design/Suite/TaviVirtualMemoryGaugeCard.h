#pragma once

#include "TaviKit/Design/Suite/TaviGaugeBarRow.h"
#include "TaviKit/Design/Suite/TaviStatPillRow.h"
#include "TaviKit/Design/Suite/TaviSuiteActionChip.h"
#include "TaviKit/Design/Suite/TaviSuiteBadge.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the virtual-memory gauge card shows: its title with the state, live and
// effective-capacity badges, the physical and virtual gauges, four stat pills,
// and the buttons that drive the memory-offload sibling.
struct TaviVirtualMemoryGaugeCard
{
    Q_GADGET
    QML_VALUE_TYPE(virtualMemoryGaugeCard)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(TaviSuiteBadge stateBadge MEMBER stateBadge)
    Q_PROPERTY(TaviSuiteBadge liveBadge MEMBER liveBadge)
    Q_PROPERTY(TaviSuiteBadge effectiveBadge MEMBER effectiveBadge)
    Q_PROPERTY(QList<TaviGaugeBarRow> gauges MEMBER gauges)
    Q_PROPERTY(QList<TaviStatPillRow> pills MEMBER pills)
    Q_PROPERTY(QList<TaviSuiteActionChip> actions MEMBER actions)

public:
    struct Inputs
    {
        TaviVirtualMemorySummary summary{};
        TaviLanguage language = TaviLanguage::en;
        QColor accentColor{};
        // "Pellucid Live" as the host's string table has it.
        QString liveText = QStringLiteral("Pellucid Live");
        // The memory-offload sibling: its command-line tool is found / it is installed.
        bool pellucidCLIAvailable = false;
        bool pellucidInstalled = false;
    };

    QColor statusColor;
    QString title;
    QString titleSymbol;
    TaviSuiteBadge stateBadge;
    TaviSuiteBadge liveBadge;
    TaviSuiteBadge effectiveBadge;
    QList<TaviGaugeBarRow> gauges;
    QList<TaviStatPillRow> pills;
    QList<TaviSuiteActionChip> actions; // empty: the header has no button group

    bool operator==(const TaviVirtualMemoryGaugeCard &) const = default;

    static TaviVirtualMemoryGaugeCard build(const Inputs &inputs);

    // The buttons' commands: Smart Offload and Thaw go through the command bus,
    // Disk Lab is written directly.
    static bool sendsThroughBus(TaviSuiteCommandKind kind);
    // The text a bus button reports: a success's summary, else the button's
    // completion text; a failure's summary as it is. Nothing for a kind the
    // card does not send through the bus.
    static std::optional<QString> feedbackText(TaviSuiteCommandKind kind, bool succeeded, const QString &summary,
                                               TaviLanguage language);
};
