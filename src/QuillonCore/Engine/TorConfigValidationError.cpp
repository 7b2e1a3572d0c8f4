#include "TorConfigValidationError.h"

#include "TaviText.h"
#include "TorTextRules.h"

#include <QStringList>

TorConfigValidationError::TorConfigValidationError(Kind kind) : m_kind(kind) {}

TorConfigValidationError TorConfigValidationError::invalidPort(const QString &name, qint64 value)
{
    TorConfigValidationError e(Kind::invalidPort);
    e.m_name = name;
    e.m_value = value;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::duplicatePorts(const QList<qint64> &ports)
{
    TorConfigValidationError e(Kind::duplicatePorts);
    e.m_ports = ports;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::invalidExitCountryCode(const QString &code)
{
    TorConfigValidationError e(Kind::invalidExitCountryCode);
    e.m_text = code;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::invalidBridgeLine(const QString &line)
{
    TorConfigValidationError e(Kind::invalidBridgeLine);
    e.m_text = line;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::missingBridgeLines(TorBridgeMode mode)
{
    TorConfigValidationError e(Kind::missingBridgeLines);
    e.m_mode = mode;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::invalidPath(const QString &path)
{
    TorConfigValidationError e(Kind::invalidPath);
    e.m_text = path;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

TorConfigValidationError TorConfigValidationError::unsupportedTransportPath(const QString &path)
{
    TorConfigValidationError e(Kind::unsupportedTransportPath);
    e.m_text = path;
    e.m_what = e.description(TaviLanguage::en).toUtf8();
    return e;
}

QString TorConfigValidationError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::invalidPort: {
        const QString value = QString::number(m_value);
        return taviText(QStringLiteral("Invalid ") + m_name + QStringLiteral(" port '") + value
                            + QStringLiteral("'. Choose a port between 1024 and 65535."),
                        QStringLiteral("Geçersiz ") + m_name + QStringLiteral(" portu '") + value
                            + QStringLiteral("'. 1024 ile 65535 arasında bir port seçin."),
                        language);
    }
    case Kind::duplicatePorts: {
        QStringList values;
        for (const qint64 port : m_ports)
            values << QString::number(port);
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
        const QString shown = TorTextRules::characterPrefix(m_text, 48);
        return taviText(QStringLiteral("Rejected unsafe or malformed bridge line: '") + shown + QStringLiteral("'."),
                        QStringLiteral("Güvensiz veya hatalı köprü satırı reddedildi: '") + shown
                            + QStringLiteral("'."),
                        language);
    }
    case Kind::missingBridgeLines: {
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
    return QString();
}

bool TorConfigValidationError::operator==(const TorConfigValidationError &o) const
{
    return m_kind == o.m_kind && m_name == o.m_name && m_value == o.m_value && m_ports == o.m_ports
        && m_text == o.m_text && m_mode == o.m_mode;
}
