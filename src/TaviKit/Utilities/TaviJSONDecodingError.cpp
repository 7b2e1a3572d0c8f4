/*
 * Builds the English or Turkish message for a decoding error from its kind and coding path, with
 * taviText choosing the wording by language.
 */
#include "TaviKit/Utilities/TaviJSONDecodingError.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviJSONDecodingError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    // The path appears in double quotes, for example "app_budgets[1].app".
    const QString where = QStringLiteral("\"") + payload.codingPath + QStringLiteral("\"");
    switch (kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        return taviText(QStringLiteral("The data couldn't be read because ") + where + QStringLiteral(" is missing."),
                        QStringLiteral("Veri okunamadı: ") + where + QStringLiteral(" eksik."), language);
    case Kind::dataCorrupted:
        if (payload.codingPath.isEmpty())
            return taviText(QStringLiteral("The data couldn't be read because it isn't in the correct format."),
                            QStringLiteral("Veri doğru biçimde olmadığı için okunamadı."), language);
        // With a path, corrupt data is worded like a type mismatch at that place; only the
        // top-level case gets the generic sentence.
        [[fallthrough]];
    case Kind::typeMismatch:
        return taviText(QStringLiteral("The data couldn't be read because ") + where
                            + QStringLiteral(" isn't in the correct format."),
                        QStringLiteral("Veri okunamadı: ") + where + QStringLiteral(" doğru biçimde değil."),
                        language);
    }
    // Reached only for a value outside the four kinds, and the message is then empty.
    return {};
}
