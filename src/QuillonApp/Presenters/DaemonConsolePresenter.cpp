/*
 * Provides the console card as separate free functions instead of one built value: the visible
 * window, the copy text, the two flags read from emptiness, the Copy request, the footer values
 * and the card's texts. They share no state, so the view can call them in any order and only those
 * it needs.
 */
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"

#include "TaviKit/Localization/TaviText.h"

namespace DaemonConsolePresenter {

QStringList visibleLines(const QStringList &liveDaemonLogs)
{
    // The size check keeps mid's start from going negative; 100 lines give mid(60), the newest 40,
    // oldest first.
    if (liveDaemonLogs.size() <= visibleLineCount)
        return liveDaemonLogs;
    return liveDaemonLogs.mid(liveDaemonLogs.size() - visibleLineCount);
}

QString copyText(const QStringList &liveDaemonLogs)
{
    return liveDaemonLogs.join(QLatin1Char('\n'));
}

bool copyEnabled(const QStringList &liveDaemonLogs)
{
    return !liveDaemonLogs.isEmpty();
}

bool showsPlaceholder(const QStringList &liveDaemonLogs)
{
    return liveDaemonLogs.isEmpty();
}

StudioClipboardRequest copyRequest(const QStringList &liveDaemonLogs)
{
    // Built on copyText, so the clipboard gets exactly the newline-joined text that function
    // returns.
    return {copyText(liveDaemonLogs), QStringLiteral("Tor console output"), QStringLiteral("Tor konsol çıktısı")};
}

TaviAppVersion footerVersion(const TaviBundle &bundle)
{
    return TaviAppVersion::current(bundle, QStringLiteral("1.0.0"), QStringLiteral("100"));
}

QString footerAppName()
{
    return QStringLiteral("Quillon");
}

Texts texts(TaviLanguage language)
{
    // Positional initialization: the values must stay in the field order of Texts, that is title,
    // titleSymbol, copyButton, copySymbol, placeholder.
    return {
        taviText(QStringLiteral("Live Tor Daemon Console"), QStringLiteral("Canlı Tor Servis Konsolu"), language),
        QStringLiteral("terminal.fill"),
        StudioClipboardRequest::copyButtonText(language),
        QStringLiteral("doc.on.doc"),
        taviText(QStringLiteral("Tor daemon stdout notices will stream here when connected."),
                 QStringLiteral("Bağlanıldığında Tor servis bildirimleri burada canlı akacaktır."), language),
    };
}

} // namespace DaemonConsolePresenter
