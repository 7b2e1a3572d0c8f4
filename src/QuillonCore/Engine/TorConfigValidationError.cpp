/*
 * Builds TorConfigValidationError values through named factories that all go through make, and
 * renders each kind as an English or Turkish message. make fills in the fields one kind needs and
 * leaves the rest at their defaults. It then stores the English description as UTF-8 in m_what, so
 * what() can return a pointer that lives as long as the error. description picks the message by
 * m_kind and passes both texts, with the requested language, to taviText.
 */
#include "QuillonCore/Engine/TorConfigValidationError.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QStringList>

TorConfigValidationError::TorConfigValidationError(Kind kind) : m_kind(kind) {}

TorConfigValidationError TorConfigValidationError::make(Kind kind, const QString &text, qint64 value,
                                                        const QList<qint64> &ports, TorBridgeMode mode)
{
    // The fields are set before m_what because description reads them. Computing the English text
    // here, once, means the noexcept what() does no work or allocation.
    TorConfigValidationError e(kind);
    e.m_text = text;
    e.m_value = value;
    e.m_ports = ports;
    e.m_mode = mode;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::invalidPort(const QString &name, qint64 value)
{
    // The port's display name goes into m_text, which name() returns for this kind and text()
    // hides.
    return make(Kind::invalidPort, name, value);
}

TorConfigValidationError TorConfigValidationError::duplicatePorts(const QList<qint64> &ports)
{
    // Only the ports list matters for this kind; text and value stay empty and zero.
    return make(Kind::duplicatePorts, {}, 0, ports);
}

TorConfigValidationError TorConfigValidationError::invalidExitCountryCode(const QString &code)
{
    return make(Kind::invalidExitCountryCode, code);
}

TorConfigValidationError TorConfigValidationError::invalidBridgeLine(const QString &line)
{
    return make(Kind::invalidBridgeLine, line);
}

TorConfigValidationError TorConfigValidationError::missingBridgeLines(TorBridgeMode mode)
{
    return make(Kind::missingBridgeLines, {}, 0, {}, mode);
}

TorConfigValidationError TorConfigValidationError::invalidPath(const QString &path)
{
    return make(Kind::invalidPath, path);
}

TorConfigValidationError TorConfigValidationError::unsupportedTransportPath(const QString &path)
{
    return make(Kind::unsupportedTransportPath, path);
}

QString TorConfigValidationError::description(TaviLanguage language) const
{
    switch (m_kind) {
    // For example, name "SOCKS" with value 80 reads "Invalid SOCKS port '80'. Choose a port
    // between 1024 and 65535." in English.
    case Kind::invalidPort: {
        const QString value = QString::number(m_value);
        // The 1024 and 65535 in both texts are written out rather than taken from
        // TorConfigGenerator::validPortRange, so the two must be kept in step.
        return taviText(QStringLiteral("Invalid ") + m_text + QStringLiteral(" port '") + value
                            + QStringLiteral("'. Choose a port between 1024 and 65535."),
                        QStringLiteral("Geçersiz ") + m_text + QStringLiteral(" portu '") + value
                            + QStringLiteral("'. 1024 ile 65535 arasında bir port seçin."),
                        language);
    }
    case Kind::duplicatePorts: {
        QStringList values;
        for (const qint64 port : m_ports)
            values << QString::number(port);
        // Ports [9050, 9051] appear as "(9050, 9051)", in the order duplicatePorts received them.
        const QString list = values.join(QStringLiteral(", "));
        return taviText(QStringLiteral("Conflicting ports detected (") + list
                            + QStringLiteral("). SOCKS, Control, HTTP Bridge, and DNS ports must be unique."),
                        QStringLiteral("Çakışan portlar tespit edildi (") + list
                            + QStringLiteral("). SOCKS, Control, HTTP Köprüsü ve DNS portları benzersiz olmalıdır."),
                        language);
    }
    case Kind::invalidExitCountryCode:
        return taviText(QStringLiteral("Invalid exit country code '") + m_text
                            + QStringLiteral("'. Use 'AUTO' or a 2-letter ISO-3166 alpha-2 code (e.g., DE, NL, CH)."),
                        QStringLiteral("Geçersiz çıkış ülke kodu '") + m_text
                            + QStringLiteral("'. 'AUTO' veya 2 harfli ISO-3166 kodu (örn. DE, NL, CH) kullanın."),
                        language);
    case Kind::invalidBridgeLine: {
        // Only TaviGraphemes::left(m_text, 48) of the rejected line is shown, not the whole line.
        const QString shown = TaviGraphemes::left(m_text, 48);
        return taviText(QStringLiteral("Rejected unsafe or malformed bridge line: '") + shown + QStringLiteral("'."),
                        QStringLiteral("Güvensiz veya hatalı köprü satırı reddedildi: '") + shown
                            + QStringLiteral("'."),
                        language);
    }
    case Kind::missingBridgeLines: {
        // The mode is shown as its raw value, as TorBridgeMode::rawValue returns it.
        const QString mode = m_mode.rawValue();
        return taviText(QStringLiteral("Bridge mode '") + mode
                            + QStringLiteral("' requires at least one valid bridge line."),
                        QStringLiteral("'") + mode
                            + QStringLiteral("' köprü modu en az bir geçerli köprü satırı gerektirir."),
                        language);
    }
    case Kind::invalidPath:
        return taviText(QStringLiteral("Unsupported path in the Tor configuration: '") + m_text
                            + QStringLiteral("'. Paths may not contain control characters or line breaks."),
                        QStringLiteral("Tor yapılandırmasında desteklenmeyen yol: '") + m_text
                            + QStringLiteral("'. Yollar kontrol karakteri veya satır sonu içeremez."),
                        language);
    case Kind::unsupportedTransportPath:
        return taviText(QStringLiteral("Tor cannot run the transport executable at '") + m_text
                            + QStringLiteral("' because its path contains a space or '#'. "
                                             "Move it to a folder whose path has neither."),
                        QStringLiteral("Tor, '") + m_text
                            + QStringLiteral("' konumundaki taşıma programını çalıştıramaz çünkü yolunda boşluk "
                                             "veya '#' var. Programı bunları içermeyen bir klasöre taşıyın."),
                        language);
    }
    // Reached only for a Kind outside the listed enumerators.
    return QString();
}

bool TorConfigValidationError::operator==(const TorConfigValidationError &o) const
{
    // m_what is left out of the comparison because make derives it from the fields that are
    // compared.
    return m_kind == o.m_kind && m_value == o.m_value && m_ports == o.m_ports
        && m_text == o.m_text && m_mode == o.m_mode;
}
