#pragma once

#include "TaviKit/Design/Suite/TaviSuiteActionChip.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the suite quick-actions strip shows: up to nine chips that reach the
// memory-offload, process-killer and system-pulse siblings, in three groups,
// and in the full layout a label before them.
struct TaviSuiteQuickActions
{
    Q_GADGET
    QML_VALUE_TYPE(suiteQuickActions)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(bool compact MEMBER compact)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString labelSymbol MEMBER labelSymbol)
    Q_PROPERTY(QList<TaviSuiteActionChip> chips MEMBER chips)

public:
    struct Inputs
    {
        TaviSuiteApp currentApp = TaviSuiteApp::quillon;
        std::optional<TaviVirtualMemorySummary> vmSummary{};
        std::optional<StrakenLiveStatus> killStatus{};
        TaviLanguage language = TaviLanguage::en;
        bool compact = false;
        // The siblings whose command-line tool is found or that are installed.
        QList<TaviSuiteApp> reachableSiblings{};
    };

    // How a chip's command travels: through the command bus, or written as the
    // sibling's pending command and followed by a wake-up or a start.
    struct Route
    {
        TaviSuiteApp target;
        bool throughBus = false;
        // Direct chips that open one of the sibling's screens bring it forward
        // (running) or start it with activation (installed); the others do neither.
        bool opensScreen = false;
    };

    bool visible = false; // some group is shown
    bool compact = false; // no label, smaller chips
    QString label;        // "Suite Actions"
    QString labelSymbol;
    QList<TaviSuiteActionChip> chips;

    bool operator==(const TaviSuiteQuickActions &) const = default;

    static TaviSuiteQuickActions build(const Inputs &inputs);

    // Nothing for a kind the strip does not send.
    static std::optional<Route> route(TaviSuiteCommandKind kind);
    // What a chip reports once its command was handed over.
    static QString successText(TaviSuiteCommandKind kind, TaviLanguage language);
    // What a bus chip reports: a success's summary, else the success text; a
    // failure's summary, else "<Target> CLI is unavailable".
    static QString busFeedbackText(TaviSuiteCommandKind kind, bool succeeded, const QString &summary,
                                   TaviLanguage language);
    // A direct chip whose sibling is neither running nor installed, or could not be started.
    static QString notInstalledText(TaviSuiteApp target, TaviLanguage language);
    // A direct chip whose command file could not be written.
    static QString sendFailedText(TaviSuiteApp target, TaviLanguage language);
};
