/*
 * Implements the text, hashing and serialization helpers behind the catalogue records' equality
 * and JSON output. Texts compare and hash by their NFC form, so a composed and a decomposed letter
 * agree. Doubles hash by bit pattern, with -0 folded into 0. serialize refuses any object holding
 * a non-finite number before QJsonDocument writes it.
 */
#include "TaviKit/AI/TaviAIRecordValues.h"

#include <bit>
#include <cmath>

namespace {

// Walks arrays and objects depth first and stops at the first NaN or infinity. Strings, Booleans
// and null count as finite.
bool allFinite(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            if (!allFinite(element))
                return false;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!allFinite(it.value()))
                return false;
    }
    return true;
}

} // namespace

namespace TaviAIRecordValues {

QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString lowerCanonical(const QString &text)
{
    // Lower-casing happens before normalizing, so the result is in NFC even where lower-casing
    // changes the composition.
    return canonical(text.toLower());
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(canonical(a), canonical(b), Qt::CaseInsensitive) == 0;
}

bool same(const QString &a, const QString &b)
{
    // The plain comparison comes first, so identical texts skip both normalizations.
    return a == b || canonical(a) == canonical(b);
}

bool same(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}

size_t hashValue(const QString &text)
{
    return qHash(canonical(text));
}

size_t hashValue(const QStringList &texts)
{
    // The length goes in first, so ["ab"] starts from the hash of 1 and ["a","b"] from the hash of
    // 2.
    size_t h = hashValue(qint64(texts.size()));
    for (const QString &text : texts)
        h = combine(h, hashValue(text));
    return h;
}

size_t hashValue(double number)
{
    // -0.0 == 0 holds, so -0.0 is replaced by +0.0 and both share one bit pattern. NaN keeps its
    // own bits.
    const double value = number == 0 ? 0.0 : number;
    return qHash(std::bit_cast<quint64>(value));
}

std::optional<QByteArray> serialize(const QJsonObject &object, bool pretty)
{
    // Checked before serializing because JSON text has no form for a NaN or an infinity.
    if (!allFinite(object))
        return std::nullopt;
    return QJsonDocument(object).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}

} // namespace TaviAIRecordValues
