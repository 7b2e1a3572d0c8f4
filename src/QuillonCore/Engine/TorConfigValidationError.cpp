#include "QuillonCore/Engine/TorConfigValidationError.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QStringList>

QString TorConfigValidationError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    switch (kind) {
    case Kind::invalidPort: {
        const QString value = QString::number(payload.value);
        return taviText(QStringLiteral("Invalid ") + payload.text + QStringLiteral(" port '") + value
                            + QStringLiteral("'. Choose a port between 1024 and 65535."),
                        QStringLiteral("Geçersiz ") + payload.text + QStringLiteral(" portu '") + value
                            + QStringLiteral("'. 1024 ile 65535 arasında bir port seçin."),
                        language);
    }
    case Kind::duplicatePorts: {
        QStringList values;
        for (const qint64 port : payload.ports)
            values << QString::number(port);
        const QString list = values.join(QStringLiteral(", "));
        return taviText(QStringLiteral("Conflicting ports detected (") + list
                            + QStringLiteral("). SOCKS, Control, HTTP Bridge, and DNS ports must be unique."),
                        QStringLiteral("Çakışan portlar tespit edildi (") + list
                            + QStringLiteral("). SOCKS, Control, HTTP Köprüsü ve DNS portları benzersiz olmalıdır."),
                        language);
    }
    case Kind::invalidExitCountryCode:
        return taviText(QStringLiteral("Invalid exit country code '") + payload.text
                            + QStringLiteral("'. Use 'AUTO' or a 2-letter ISO-3166 alpha-2 code (e.g., DE, NL, CH)."),
                        QStringLiteral("Geçersiz çıkış ülke kodu '") + payload.text
                            + QStringLiteral("'. 'AUTO' veya 2 harfli ISO-3166 kodu (örn. DE, NL, CH) kullanın."),
                        language);
    case Kind::invalidBridgeLine: {
        const QString shown = TaviGraphemes::left(payload.text, 48);
        return taviText(QStringLiteral("Rejected unsafe or malformed bridge line: '") + shown + QStringLiteral("'."),
                        QStringLiteral("Güvensiz veya hatalı köprü satırı reddedildi: '") + shown
                            + QStringLiteral("'."),
                        language);
    }
    case Kind::missingBridgeLines: {
        const QString mode = payload.mode.rawValue();
        return taviText(QStringLiteral("Bridge mode '") + mode
                            + QStringLiteral("' requires at least one valid bridge line."),
                        QStringLiteral("'") + mode
                            + QStringLiteral("' köprü modu en az bir geçerli köprü satırı gerektirir."),
                        language);
    }
    case Kind::invalidPath:
        return taviText(QStringLiteral("Unsupported path in the Tor configuration: '") + payload.text
                            + QStringLiteral("'. Paths may not contain control characters or line breaks."),
                        QStringLiteral("Tor yapılandırmasında desteklenmeyen yol: '") + payload.text
                            + QStringLiteral("'. Yollar kontrol karakteri veya satır sonu içeremez."),
                        language);
    case Kind::unsupportedTransportPath:
        return taviText(QStringLiteral("Tor cannot run the transport executable at '") + payload.text
                            + QStringLiteral("' because its path contains a space or '#'. "
                                             "Move it to a folder whose path has neither."),
                        QStringLiteral("Tor, '") + payload.text
                            + QStringLiteral("' konumundaki taşıma programını çalıştıramaz çünkü yolunda boşluk "
                                             "veya '#' var. Programı bunları içermeyen bir klasöre taşıyın."),
                        language);
    }
    return QString();
}
