/*
 * Fills the daemon console card from the kept log lines and the language, and supplies the Copy
 * request and the footer values. build derives every state from the one list: an empty list
 * disables Copy and shows the placeholder, a non-empty one enables Copy and shows at most the
 * newest 40 lines. copyRequest takes the whole list, not the visible window, so the clipboard can
 * hold more lines than the box shows.
 */
#include "QuillonApp/Presenters/DaemonConsole.h"

#include "TaviKit/Localization/TaviText.h"

DaemonConsole DaemonConsole::build(const Inputs &in)
{
    const QStringList &logs = in.liveDaemonLogs;
    DaemonConsole console;
    console.title = taviText(QStringLiteral("Live Tor Daemon Console"), QStringLiteral("Canlı Tor Servis Konsolu"),
                             in.language);
    console.titleSymbol = QStringLiteral("terminal.fill");
    console.copyButton = StudioClipboardRequest::copyButtonText(in.language);
    console.copySymbol = StudioClipboardRequest::copyButtonSymbol();
    // copyEnabled and showsPlaceholder are always opposites, both read from whether the list is
    // empty.
    console.copyEnabled = !logs.isEmpty();
    console.showsPlaceholder = logs.isEmpty();
    console.placeholder = taviText(QStringLiteral("Tor daemon stdout notices will stream here when connected."),
                                   QStringLiteral("Bağlanıldığında Tor servis bildirimleri burada canlı akacaktır."),
                                   in.language);
    console.lines = logs.size() <= visibleLineCount ? logs : logs.mid(logs.size() - visibleLineCount);
    return console;
}

StudioClipboardRequest DaemonConsole::copyRequest(const QStringList &liveDaemonLogs)
{
    // Joining with '\n' adds nothing after the last line, and an empty list gives an empty text.
    return {liveDaemonLogs.join(QLatin1Char('\n')), QStringLiteral("Tor console output"),
            QStringLiteral("Tor konsol çıktısı")};
}

TaviAppVersion DaemonConsole::footerVersion(const TaviBundle &bundle)
{
    return TaviAppVersion::current(bundle, QStringLiteral("1.0.0"), QStringLiteral("100"));
}

QString DaemonConsole::footerAppName()
{
    return QStringLiteral("Quillon");
}
