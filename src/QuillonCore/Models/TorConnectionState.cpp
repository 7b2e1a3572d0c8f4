/*
 * Builds the states that carry a payload and derives display values from the kind. Progress is
 * clamped for display, the title is localized, and equality compares the payload only for kinds
 * that carry one. The progress and text are stored exactly as the callers pass them.
 */
#include "QuillonCore/Models/TorConnectionState.h"

#include "TaviKit/Localization/TaviText.h"

#include <algorithm>

TorConnectionState TorConnectionState::makeBootstrapping(int progress, const QString &summary)
{
    TorConnectionState state(bootstrapping);
    state.m_progress = progress;
    state.m_text = summary;
    return state;
}

TorConnectionState TorConnectionState::makeError(const QString &message)
{
    TorConnectionState state(error);
    state.m_text = message;
    return state;
}

int TorConnectionState::bootstrapProgress() const
{
    switch (m_kind) {
    case bootstrapping:
        // Clamping happens only here: a stored 130 reads as 100, and -5 reads as 0.
        return std::clamp(m_progress, 0, 100);
    case connected:
        return 100;
    default:
        return 0;
    }
}

QString TorConnectionState::statusTitle(TaviLanguage language) const
{
    switch (m_kind) {
    case stopped:
        return taviText(QStringLiteral("Disconnected"), QStringLiteral("Bağlı Değil"), language);
    case missingBinary:
        return taviText(QStringLiteral("Tor Engine Missing"), QStringLiteral("Tor Motoru Eksik"), language);
    case bootstrapping: {
        // The title prints the stored, unclamped number. The Turkish text puts the percent sign
        // before the number, as in "%45".
        const QString number = QString::number(m_progress);
        return taviText(QStringLiteral("Connecting ") + number + QLatin1Char('%'),
                        QStringLiteral("Bağlanıyor %") + number, language);
    }
    case connected:
        return taviText(QStringLiteral("Protected via Tor"), QStringLiteral("Tor ile Korunuyor"), language);
    case reconnecting:
        return taviText(QStringLiteral("Rebuilding Circuit..."), QStringLiteral("Devre Yenileniyor..."), language);
    case error:
        return taviText(QStringLiteral("Error: ") + m_text, QStringLiteral("Hata: ") + m_text, language);
    }
    // Reached only when m_kind holds a value outside the enum.
    return QString();
}

bool TorConnectionState::operator==(const TorConnectionState &other) const
{
    if (m_kind != other.m_kind)
        return false;
    // Other kinds carry no payload, so two stopped states compare equal whatever m_text holds.
    switch (m_kind) {
    case bootstrapping:
        return m_progress == other.m_progress && m_text == other.m_text;
    case error:
        return m_text == other.m_text;
    default:
        return true;
    }
}
