/*
 * Renders decoding errors as English sentences naming where decoding stopped. The coding path is
 * quoted, or "the top-level value" is used when the path is empty.
 */
#include "TaviKit/AI/TaviAIDecodingError.h"

QString TaviAIDecodingError::describe(Kind kind, const Payload &payload)
{
    const QString where = payload.codingPath.isEmpty() ? QStringLiteral("the top-level value")
                                                       : QStringLiteral("\"%1\"").arg(payload.codingPath);
    switch (kind) {
    case Kind::keyNotFound:
        return QStringLiteral("No value for the required key %1.").arg(where);
    case Kind::valueNotFound:
        return QStringLiteral("The required key %1 is null.").arg(where);
    case Kind::typeMismatch:
        return QStringLiteral("The value at %1 has the wrong type.").arg(where);
    case Kind::dataCorrupted:
        // dataCorrupted shares the fallback sentence below, which also covers a Kind value outside
        // the enumerators.
        break;
    }
    return QStringLiteral("The data at %1 is not valid JSON of the expected form.").arg(where);
}
