#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "QuillonApp/Presenters/StudioClipboardRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The live daemon console card and the version footer of the Bridges & Logs tab. The console
// shows the newest lines in a fixed window (no autoscroll) and copies every kept line.
namespace DaemonConsolePresenter {

constexpr qsizetype visibleLineCount = 40;

// The last 40 lines (all when fewer), oldest first.
QStringList visibleLines(const QStringList &liveDaemonLogs);

// Every line joined by single line feeds, none after the last.
QString copyText(const QStringList &liveDaemonLogs);
// Copy is enabled, and the box replaces the placeholder, as soon as there is one line.
bool copyEnabled(const QStringList &liveDaemonLogs);
bool showsPlaceholder(const QStringList &liveDaemonLogs);
// The Copy button's request, labelled "Tor console output" / "Tor konsol çıktısı".
StudioClipboardRequest copyRequest(const QStringList &liveDaemonLogs);

// The version the footer shows: the bundle's version and build, else "1.0.0" and "100".
TaviAppVersion footerVersion(const TaviBundle &bundle = TaviBundle::main());
// "Quillon", the name the footer is made for.
QString footerAppName();

struct Texts
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString copyButton MEMBER copyButton)
    Q_PROPERTY(QString copySymbol MEMBER copySymbol)
    Q_PROPERTY(QString placeholder MEMBER placeholder)

public:
    QString title;
    QString titleSymbol;
    QString copyButton;
    QString copySymbol;
    QString placeholder;

    bool operator==(const Texts &) const = default;
};
Texts texts(TaviLanguage language);

} // namespace DaemonConsolePresenter
