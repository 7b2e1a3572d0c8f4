/*
 * Builds the three kinds of process error and renders their text in the requested language through
 * taviText.
 */
#include "TaviKit/Utilities/TaviProcessError.h"

#include "TaviKit/Localization/TaviText.h"

TaviProcessError TaviProcessError::binaryNotFound(const QString &name)
{
    TaviProcessError error(Kind::binaryNotFound);
    error.m_name = name;
    return error;
}

TaviProcessError TaviProcessError::nonZeroExit(int code, const QString &stderrText)
{
    TaviProcessError error(Kind::nonZeroExit);
    error.m_code = code;
    error.m_stderr = stderrText;
    return error;
}

TaviProcessError TaviProcessError::cancelled()
{
    return TaviProcessError(Kind::cancelled);
}

QString TaviProcessError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::binaryNotFound:
        return taviText(QStringLiteral("Required executable '%1' was not found.").arg(m_name),
                        QStringLiteral("Gerekli '%1' aracı bulunamadı.").arg(m_name), language);
    case Kind::nonZeroExit: {
        // The program's own stderr, trimmed, is the message in every language; only an empty
        // stderr falls back to the English exit-code text.
        const QString trimmed = m_stderr.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
        return QStringLiteral("Process exited with code %1.").arg(m_code);
    }
    case Kind::cancelled:
        return taviText(QStringLiteral("Operation cancelled."), QStringLiteral("İşlem iptal edildi."), language);
    }
    return {};
}

const char *TaviProcessError::what() const noexcept
{
    // what() is noexcept, so any failure while building the text gives the fixed class name. The
    // returned pointer lasts until the next call to what() or until the error is destroyed.
    try {
        m_what = description(TaviLanguage::en).toStdString();
    } catch (...) {
        return "TaviProcessError";
    }
    return m_what.c_str();
}
