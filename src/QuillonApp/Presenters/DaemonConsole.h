#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "QuillonApp/Presenters/StudioClipboardRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

// What the live daemon console card of the Bridges & Logs tab shows, and the version its footer
// names. The console shows the newest lines in a fixed window (no autoscroll) and copies every
// kept line.
struct DaemonConsole
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QString copyButton MEMBER copyButton)
    Q_PROPERTY(QString copySymbol MEMBER copySymbol)
    Q_PROPERTY(bool copyEnabled MEMBER copyEnabled)
    Q_PROPERTY(bool showsPlaceholder MEMBER showsPlaceholder)
    Q_PROPERTY(QString placeholder MEMBER placeholder)
    Q_PROPERTY(QStringList lines MEMBER lines)

public:
    struct Inputs
    {
        QStringList liveDaemonLogs; // every kept line, oldest first
        TaviLanguage language = TaviLanguage::en;
    };

    static constexpr qsizetype visibleLineCount = 40;

    QString title;
    QString titleSymbol;
    QString copyButton;
    QString copySymbol;
    // Copy is enabled, and the box replaces the placeholder, as soon as there is one line.
    bool copyEnabled = false;
    bool showsPlaceholder = true;
    QString placeholder;
    QStringList lines; // the last 40 lines (all when fewer), oldest first

    bool operator==(const DaemonConsole &) const = default;

    static DaemonConsole build(const Inputs &inputs);

    // The Copy button's request: every line joined by single line feeds (none after the last),
    // labelled "Tor console output" / "Tor konsol çıktısı".
    static StudioClipboardRequest copyRequest(const QStringList &liveDaemonLogs);

    // The version the footer shows: the bundle's version and build, else "1.0.0" and "100".
    static TaviAppVersion footerVersion(const TaviBundle &bundle = TaviBundle::main());
    // "Quillon", the name the footer is made for.
    static QString footerAppName();
};
