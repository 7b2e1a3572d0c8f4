/*
 * Turns the desktop's title-bar double-click preference into a window action. readDesktopValue
 * runs gsettings synchronously and strips its quotes, fromDesktopValue maps that text to an
 * Action, and perform applies the action to a QWindow. desktopAction chains the first two, so each
 * call starts a process and can block the calling thread for up to about two and a half seconds.
 */
#include "TaviKit/Design/TitleBar/TaviTitlebarDoubleClick.h"

#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

namespace {

// gsettings prints a string value in single quotes.
QString unquoted(const QString &value)
{
    const QString text = value.trimmed();
    // Only a matching pair is stripped: "'x'" gives "x", while "'x" or a lone quote stays as it
    // is.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

namespace TaviTitlebarDoubleClick {

Action fromDesktopValue(const QString &value)
{
    const QString text = unquoted(value);
    if (text == QLatin1String("minimize"))
        return Action::minimize;
    if (text == QLatin1String("lower"))
        return Action::lower;
    if (text == QLatin1String("none") || text == QLatin1String("menu") || text == QLatin1String("toggle-shade"))
        return Action::none;
    // This includes an empty value, so a missing gsettings falls back to maximising.
    return Action::zoom;
}

QString readDesktopValue()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    QProcess process;
    // Standard input comes from the null device, so gsettings cannot sit waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.wm.preferences"),
                              QStringLiteral("action-double-click-titlebar")});
    // On timeout the process is killed and given a short wait to exit before empty is returned.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    // A crash or a nonzero exit, such as an unknown schema, also yields empty.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return unquoted(QString::fromUtf8(process.readAllStandardOutput()));
}

Action desktopAction()
{
    return fromDesktopValue(readDesktopValue());
}

void perform(QWindow *window, Action action)
{
    if (!window)
        return;
    switch (action) {
    case Action::zoom:
        // Zoom toggles: a maximised window is restored, and any other window is maximised.
        if (window->windowStates().testFlag(Qt::WindowMaximized))
            window->showNormal();
        else
            window->showMaximized();
        break;
    case Action::minimize:
        window->showMinimized();
        break;
    case Action::lower:
        window->lower();
        break;
    case Action::none:
        break;
    }
}

} // namespace TaviTitlebarDoubleClick
