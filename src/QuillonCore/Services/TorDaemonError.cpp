/*
 * Builds the message shown for each daemon error kind in English or Turkish through taviText. The
 * launch and Homebrew-install failures append the stored detail, and the two not-found kinds give
 * install hints instead. what() produces the same text in the current interface language.
 */
#include "QuillonCore/Services/TorDaemonError.h"

#include "TaviKit/Localization/TaviText.h"

QString TorDaemonError::description(TaviLanguage language) const
{
    // One site string is spliced into both language variants of the Homebrew-missing message, so
    // the two always name the same address.
    const QString homebrewSite = QStringLiteral("https://brew.sh");
    switch (m_kind) {
    case LaunchFailed:
        return taviText(QStringLiteral("Failed to start Tor daemon: "), QStringLiteral("Tor servisi başlatılamadı: "),
                        language)
            + m_detail;
    case HomebrewInstallFailed:
        return taviText(QStringLiteral("Homebrew Tor installation failed: "),
                        QStringLiteral("Homebrew Tor kurulumu başarısız oldu: "), language)
            + m_detail;
    case BinaryNotFound:
        return taviText(QStringLiteral("Tor executable was not found. Install it with `sudo apt-get install tor` or with "
                                       "Homebrew (`brew install tor`)."),
                        QStringLiteral("Tor çalıştırılabilir dosyası bulunamadı. `sudo apt-get install tor` ile ya da "
                                       "Homebrew ile kurun (`brew install tor`)."),
                        language);
    case HomebrewNotFound:
        return taviText(QStringLiteral("Homebrew (`brew`) was not found on this computer. Visit ") + homebrewSite
                            + QStringLiteral(" to install it first, or install Tor with `sudo apt-get install tor`."),
                        QStringLiteral("Bu bilgisayarda Homebrew (`brew`) bulunamadı. Önce ") + homebrewSite
                            + QStringLiteral(" adresinden Homebrew kurun ya da Tor'u `sudo apt-get install tor` ile "
                                             "kurun."),
                        language);
    }
    // Reached only when m_kind holds a value outside the enum, and then the result is an empty
    // string.
    return {};
}

const char *TorDaemonError::what() const noexcept
{
    // The text is kept in the mutable m_what because the returned pointer must outlive this call.
    // A later what() rebuilds it in whatever language is current then, which invalidates earlier
    // pointers.
    m_what = description().toStdString();
    return m_what.c_str();
}
