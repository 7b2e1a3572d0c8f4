#pragma once

#include "QuillonQmlScene.h"
#include "StudioViewModelFixture.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class TorStudioViewModel;

// The Studio window's views offscreen over a view model on fakes, for the view tests: the
// fixture with its view model, and the scene open now (the root view or one tab view).
//
//   void init() { m_view.makeViewModel(); QVERIFY(m_view.openTab("BridgesAndLogsView")); }
//   void cleanup() { m_view.reset(); }
class StudioViewHarness
{
public:
    StudioViewHarness();
    ~StudioViewHarness();

    StudioViewHarness(const StudioViewHarness &) = delete;
    StudioViewHarness &operator=(const StudioViewHarness &) = delete;

    // A view model on fakes with tor installed, in English. `beforeMake` prepares the fixture
    // further (saved settings, executables) before the view model is made.
    TorStudioViewModel &makeViewModel(const std::function<void(StudioViewModelFixture &)> &beforeMake = {});
    // Closes the scene and lets the view model go, a new fixture in its place (nothing
    // installed, no view model yet).
    StudioViewModelFixture &renewFixture();
    // Closes the scene, sets the language back to English (it outlives the view model) and
    // lets the view model go.
    void reset();

    StudioViewModelFixture &fixture() { return *m_fixture; }
    TorStudioViewModel &vm() { return m_fixture->vm(); }
    QuillonQmlScene &scene() { return *m_scene; }

    // The root view (the Studio window's content) at `size`, settled.
    bool openStudio(QSize size = QuillonQmlScene::defaultSize);
    // The tab view `viewType` (e.g. "LeakShieldAndProfilesView"), a new instance as the root
    // view makes at each selection, at `size`, settled.
    bool openTab(const QString &viewType, QSize size = QuillonQmlScene::defaultSize);
    // The tab view `viewType` as the root view shows it: over the window's ground, with the
    // product's accent. Neither settled nor checked.
    static std::unique_ptr<QuillonQmlScene> tabScene(TorStudioViewModel &viewModel, const QString &viewType,
                                                     QSize size = QuillonQmlScene::defaultSize);

    // The `text` of the named object in the open scene (a code-span label's `source`: the text
    // as written), or "<missing name>".
    QString text(const QString &objectName) const;

    // Puts `viewModel` where every kind of control of every tab is on screen: connected over two
    // built circuits with a verified exit, a log line, the obfs4 bridge mode and the kill-switch
    // banner (with its close button).
    static void showEveryKindOfControl(TorStudioViewModel &viewModel);

    // The application's name and desktop file, so the brand mark shows Quillon's emblem.
    static void nameTheApplication();
    // Rows "en" and "tr" of a QString column "language".
    static void addLanguageRows();

private:
    bool show(std::unique_ptr<QuillonQmlScene> scene);

    std::unique_ptr<StudioViewModelFixture> m_fixture;
    std::unique_ptr<QuillonQmlScene> m_scene;
};
