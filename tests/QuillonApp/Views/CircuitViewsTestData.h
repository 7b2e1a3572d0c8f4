/*
 * Shared setup for the circuit map, streams and popover view tests. It provides builders for
 * relays, circuits and traffic snapshots, a reader for the text of a named scene item, and a
 * CircuitViewsTest base class whose harness builds a new view model before each test function and
 * resets it afterwards. Subclasses open one of the three views with open(), push state into the
 * view model through the StudioViewModelProbe setters in the put helpers, and read results back
 * with textOf. loadsInEveryState drives one view through every connection state, full data, a
 * language switch and empty lists, then requires that no warnings were collected.
 */
#pragma once

// What the circuit map, streams and popover view tests share: a view model on fakes made anew
// for every test function, the records the views show, and a scene for one view.
#include "StudioViewHarness.h"
#include "StudioViewModelProbe.h"

#include <QDateTime>
#include <QQuickItem>
#include <QTest>

#include <cmath>
#include <memory>

namespace CircuitViewsTestData {

const QString kCircuitMap = QStringLiteral("qrc:/QuillonViews/CircuitMapView.qml");
const QString kStreams = QStringLiteral("qrc:/QuillonViews/StreamsAndTrafficView.qml");
const QString kPopover = QStringLiteral("qrc:/QuillonViews/MenuBarTorPopoverView.qml");
// Tall enough for every card of a tab in one picture.
constexpr QSize kTabSize{1140, 1080};

// A relay whose fingerprint is its nickname upper-cased, padded with "0" to 40 characters.
inline TorRelayHop hop(const QString &nickname, TorRelayRole role)
{
    // Example: "GuardAlpha" gives '$' followed by "GUARDALPHA" and 30 zeros. Nicknames longer than
    // 40 characters are not cut, and distinct nicknames give distinct fingerprints.
    return TorRelayHop(QLatin1Char('$') + nickname.toUpper().leftJustified(40, QLatin1Char('0')), nickname, role);
}

inline TorCircuit circuit(const QString &id, const QString &guard, const QString &middle, const QString &exit)
{
    return TorCircuit(id, QStringLiteral("BUILT"),
                      {hop(guard, TorRelayRole::guard), hop(middle, TorRelayRole::middle), hop(exit, TorRelayRole::exit)},
                      QStringLiteral("GENERAL"), std::nullopt);
}

inline TorTrafficSnapshot traffic(double down, double up, quint64 read = 0, quint64 written = 0)
{
    // A fixed timestamp, so every snapshot built here carries the same time.
    return TorTrafficSnapshot(read, written, down, up, QDateTime::fromSecsSinceEpoch(1'700'000'000));
}

// The text of the named item: a code-span label's `source` (the text as written), else `text`.
inline QString textOf(QuillonQmlScene &scene, const QString &objectName)
{
    QQuickItem *item = scene.find(objectName);
    // A missing item yields a readable placeholder instead of a null dereference, so a comparison
    // fails with the object name shown.
    if (!item)
        return QStringLiteral("<missing %1>").arg(objectName);
    const QVariant source = item->property("source");
    // An invalid `source` means the item has no such property, so plain labels fall back to
    // `text`.
    return source.isValid() ? source.toString() : item->property("text").toString();
}

} // namespace CircuitViewsTestData

using namespace CircuitViewsTestData;

class CircuitViewsTest : public QObject
{
    Q_OBJECT

protected:
    StudioViewHarness m_view;

    TorStudioViewModel &vm() { return m_view.vm(); }
    StudioViewModelFixture &fixture() { return m_view.fixture(); }

    // Only the popover ignores `size`: it is always opened at 318×400 with its own item size kept.
    std::unique_ptr<QuillonQmlScene> open(const QString &url, QSize size = kTabSize)
    {
        std::unique_ptr<QuillonQmlScene> scene;
        if (url == kPopover) {
            scene = std::make_unique<QuillonQmlScene>(QUrl(url), QVariantMap{{"viewModel", QVariant::fromValue(&vm())}},
                                                      QSize(318, 400), QuillonQmlScene::Fit::keepItemSize);
        } else {
            // The tab name is the QML file name without ".qml". For example, "CircuitMapView.qml"
            // becomes "CircuitMapView".
            scene = StudioViewHarness::tabScene(vm(), QUrl(url).fileName().chopped(4), size);
        }
        // The error is only logged here; callers must still check ready() themselves.
        if (!scene->ready())
            qWarning() << scene->error();
        return scene;
    }

    // The popover window takes the view's own size, as the tray's popover does.
    static bool fitPopover(QuillonQmlScene &scene)
    {
        // A first settle lets the root reach its own size before the window is resized to it. The
        // second settle lays out at that size, and a failure of either settle returns false.
        if (!scene.settle())
            return false;
        scene.window().resize(int(scene.root()->width()), int(scene.root()->height()));
        return scene.settle();
    }

    // Connected, three built circuits with their relays' countries, traffic, DE as the exit.
    void putConnectedWithThreeCircuits()
    {
        TorSettings settings = vm().settings();
        settings.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(vm(), settings);
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        StudioViewModelProbe::setAppliedPorts(vm(), StudioPorts::fromSettings(settings));
        StudioViewModelProbe::setCircuits(vm(), {circuit("14", "GuardAlpha", "MiddleBeta", "ExitGamma"),
                                                 circuit("15", "GuardDelta", "MiddleEpsilon", "ExitZeta"),
                                                 circuit("16", "GuardEta", "MiddleTheta", "ExitIota")});
        // Only four of the nine relays get a country; the rest have none. This lets the views show
        // both kinds of relay.
        StudioViewModelProbe::setHopCountries(vm(), {{hop("GuardAlpha", TorRelayRole::guard).fingerprint, "de"},
                                                     {hop("MiddleBeta", TorRelayRole::middle).fingerprint, "nl"},
                                                     {hop("ExitGamma", TorRelayRole::exit).fingerprint, "se"},
                                                     {hop("GuardDelta", TorRelayRole::guard).fingerprint, "??"}});
        StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(48'200, 6'300, 3'400'000, 410'000));
        StudioViewModelProbe::setHTTPBridgeStats(vm(), true, 2, 17);
        StudioViewModelProbe::setLeakCheckResult(
            vm(), TorLeakCheckResult(true, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), false,
                                     QDateTime::fromSecsSinceEpoch(1'700'000'000), QString()));
    }

    void putStreamsWithTraffic()
    {
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        QList<TorTrafficSnapshot> history;
        // Sixty samples. Down is a sine wave drifting upward and up is a cosine. At i = 0, down is
        // 20,000 and up is 5,500. At i = 59, the drift alone adds 23,600 to down.
        for (int i = 0; i < 60; ++i)
            history << traffic(20'000 + 18'000 * std::sin(i / 6.0) + 400 * i, 3'000 + 2'500 * std::cos(i / 4.0));
        StudioViewModelProbe::setTrafficHistory(vm(), history);
        StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(48'200, 6'300, 3'400'000, 410'000));
        StudioViewModelProbe::setHTTPBridgeStats(vm(), true, 2, 17);
        StudioViewModelProbe::setStreams(
            vm(), {TorStream("31", "SUCCEEDED", "14", "check.torproject.org:443"),
                   TorStream("32", "SUCCEEDED", "14", "duckduckgo.com:443"),
                   TorStream("33", "SENTCONNECT", "15", "a-rather-long-host-name.example.onion:8080"),
                   TorStream("34", "NEW", "16", "203.0.113.9:22")});
    }


    // The view at `url` in every state, and through a language switch, without a QML or Qt
    // warning (the scene fails the test for any).
    void loadsInEveryState(const QString &url)
    {
        auto scene = open(url);
        QVERIFY(scene->ready());
        QVERIFY(scene->settle());
        const QList<TorConnectionState> states{TorConnectionState::makeMissingBinary(),
                                               TorConnectionState::makeBootstrapping(42, "Loading relay descriptors"),
                                               TorConnectionState::makeConnected(),
                                               TorConnectionState::makeReconnecting(),
                                               TorConnectionState::makeError("Tor daemon exited unexpectedly."),
                                               TorConnectionState::makeStopped()};
        for (const TorConnectionState &state : states) {
            StudioViewModelProbe::setConnectionState(vm(), state);
            QVERIFY(scene->settle());
        }
        // Full data is applied only after the state loop, so every state above was first shown
        // with empty lists.
        putConnectedWithThreeCircuits();
        putStreamsWithTraffic();
        StudioViewModelProbe::setInstallerLogLines(vm(), {"==> Downloading tor", "==> Pouring tor"});
        StudioViewModelProbe::setIsInstallingTor(vm(), true);
        // The language switch comes while everything is populated, so every bound text is
        // retranslated at once.
        vm().setLanguage(TaviLanguage::tr);
        QVERIFY(scene->settle());
        // Emptying the lists after they held data covers the views' change back to their empty
        // states.
        StudioViewModelProbe::setCircuits(vm(), {});
        StudioViewModelProbe::setStreams(vm(), {});
        StudioViewModelProbe::setTrafficHistory(vm(), {});
        QVERIFY(scene->settle());
        // The warnings are gathered over the whole run, so one check covers every state above.
        QVERIFY2(scene->warnings().isEmpty(), qPrintable(scene->warnings().join('\n')));
    }

private Q_SLOTS:
    void initTestCase() { StudioViewHarness::nameTheApplication(); }
    // A new view model for each test function keeps one test's probe settings from reaching the
    // next.
    void init() { m_view.makeViewModel(); }
    void cleanup() { m_view.reset(); }
};
