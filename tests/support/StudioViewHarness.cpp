/*
 * Keeps one fixture and at most one QML scene over its view model, for the view tests. reset()
 * drops the scene before the fixture, so the QML never outlives the view model it is bound to;
 * openStudio() and openTab() likewise drop the old scene before they build a new one. Every scene
 * gets the view model as its `viewModel` property, and show() reports whether the scene loaded and
 * settled. The static helpers build a tab scene from inline QML, force a state that shows every
 * control, and set up the application name and the language rows.
 */
#include "StudioViewHarness.h"

#include "StudioViewModelProbe.h"

#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace {

QVariantMap viewModelProperty(TorStudioViewModel &viewModel)
{
    return {{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}};
}

// The fingerprint is '$' plus the uppercased nickname padded with '0' to 40 characters; "Guard14"
// gives "$GUARD14" followed by 33 zeros.
TorRelayHop focusTestHop(const QString &nickname, TorRelayRole role)
{
    return TorRelayHop(QLatin1Char('$') + nickname.toUpper().leftJustified(40, QLatin1Char('0')), nickname, role);
}

TorCircuit focusTestCircuit(const QString &id)
{
    // A built circuit of three hops whose nicknames end with `id`, so circuits with different ids
    // share no relay.
    return TorCircuit(id, QStringLiteral("BUILT"),
                      {focusTestHop(QStringLiteral("Guard") + id, TorRelayRole::guard),
                       focusTestHop(QStringLiteral("Middle") + id, TorRelayRole::middle),
                       focusTestHop(QStringLiteral("Exit") + id, TorRelayRole::exit)},
                      QStringLiteral("GENERAL"), std::nullopt);
}

} // namespace

StudioViewHarness::StudioViewHarness() = default;

StudioViewHarness::~StudioViewHarness()
{
    reset();
}

TorStudioViewModel &StudioViewHarness::makeViewModel(const std::function<void(StudioViewModelFixture &)> &beforeMake)
{
    // renewFixture() resets first; tor is installed before `beforeMake`, so the callback can still
    // replace the executable.
    StudioViewModelFixture &fixture = renewFixture();
    fixture.installTor();
    if (beforeMake)
        beforeMake(fixture);
    TorStudioViewModel &viewModel = fixture.make();
    viewModel.setLanguage(TaviLanguage::en);
    return viewModel;
}

StudioViewModelFixture &StudioViewHarness::renewFixture()
{
    reset();
    m_fixture = std::make_unique<StudioViewModelFixture>();
    return *m_fixture;
}

void StudioViewHarness::reset()
{
    // The scene goes first, because its QML holds a pointer to the view model that the fixture
    // owns.
    m_scene.reset();
    // The language can only be set back through a live view model, and it outlives that view
    // model, so without this step a "tr" row would carry Turkish into the next test.
    if (m_fixture && m_fixture->viewModel)
        m_fixture->vm().setLanguage(TaviLanguage::en);
    m_fixture.reset();
}

bool StudioViewHarness::openStudio(QSize size)
{
    // The old scene is dropped before the new one is built, so two scenes never exist at once.
    m_scene.reset();
    return show(std::make_unique<QuillonQmlScene>(QUrl(TorStudioWindowController::rootViewUrl), viewModelProperty(vm()),
                                                  size));
}

bool StudioViewHarness::openTab(const QString &viewType, QSize size)
{
    m_scene.reset();
    return show(tabScene(vm(), viewType, size));
}

std::unique_ptr<QuillonQmlScene> StudioViewHarness::tabScene(TorStudioViewModel &viewModel, const QString &viewType,
                                                             QSize size)
{
    // For example, "BridgesAndLogsView" becomes an element of that type filling the holder and
    // bound to its `viewModel`; an unknown type name surfaces as the scene's error when it is
    // shown.
    const QByteArray document = "import QtQuick\nimport TaviKit\nimport QuillonViews\n"
                                "Item {\n"
                                "    id: holder\n"
                                "    required property TorStudioViewModel viewModel\n"
                                "    TaviGroundBackground { anchors.fill: parent; productPalette: \"deepCobalt\" }\n    "
                                + viewType.toUtf8()
                                + " { anchors.fill: parent; viewModel: holder.viewModel; "
                                  "accent: TaviDesign.accentColor(\"deepCobalt\") }\n"
                                  "}\n";
    return std::make_unique<QuillonQmlScene>(document, viewModelProperty(viewModel), size);
}

bool StudioViewHarness::show(std::unique_ptr<QuillonQmlScene> scene)
{
    m_scene = std::move(scene);
    // The load error is printed so that a failing test shows why; because of &&, settle() runs
    // only on a ready scene.
    if (!m_scene->ready())
        qWarning() << m_scene->error();
    return m_scene->ready() && m_scene->settle();
}

QString StudioViewHarness::text(const QString &objectName) const
{
    // With no scene open, every name reads as missing.
    QObject *item = m_scene ? m_scene->find<QObject>(objectName) : nullptr;
    if (!item)
        return QStringLiteral("<missing %1>").arg(objectName);
    // A label that may hold code spans (TaviCodeSpanText) draws `text` from its `source`.
    const QVariant source = item->property("source");
    // An item without a `source` property gives an invalid QVariant and falls back to `text`.
    return source.isValid() ? source.toString() : item->property("text").toString();
}

void StudioViewHarness::showEveryKindOfControl(TorStudioViewModel &viewModel)
{
    // The settings are copied, changed and set back whole through the probe, so only the bridge
    // mode differs.
    TorSettings settings = viewModel.settings();
    settings.bridgeMode = TorBridgeMode::obfs4;
    StudioViewModelProbe::setSettings(viewModel, settings);
    StudioViewModelProbe::setConnectionState(viewModel, TorConnectionState::makeConnected());
    StudioViewModelProbe::setCircuits(viewModel, {focusTestCircuit(QStringLiteral("14")), focusTestCircuit(QStringLiteral("15"))});
    StudioViewModelProbe::setLeakCheckResult(
        viewModel, TorLeakCheckResult(true, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), false,
                                      QDateTime::fromSecsSinceEpoch(1'700'000'000), QStringLiteral("Exit is a Tor relay.")));
    StudioViewModelProbe::setLiveDaemonLogs(viewModel, {QStringLiteral("[notice] Bootstrapped 100% (done): Done")});
    // The banner goes through the view model's public setter, not the probe.
    viewModel.setKillSwitchAlertBanner(QStringLiteral("Kill-Switch: Tor stopped unexpectedly; system proxy restored."));
}

void StudioViewHarness::nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brimstead.quillon"));
}

void StudioViewHarness::addLanguageRows()
{
    QTest::addColumn<QString>("language");
    // Each row's name is the same as its "language" value.
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}
