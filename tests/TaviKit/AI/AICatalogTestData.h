#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Catalogue documents for the AI catalogue tests: a complete valid model and provider, and a
// document around them, each a JSON object a test may change before encoding it.
namespace AICatalogTestData {

// A cloud model with every member, optional ones included.
QJsonObject model(const QString &id, const QString &providerId = QStringLiteral("openai"));
// A local model: deployment "local" and the given local specs (an empty object by default).
QJsonObject localModel(const QString &id, const QJsonObject &localSpecs = {});
QJsonObject provider(const QString &id, const QString &deployment = QStringLiteral("cloud"));
QJsonObject document(const QJsonArray &models, const QString &catalogVersion = QStringLiteral("2025.1"),
                     qint64 ttlSeconds = 3600, const QString &updatedAt = QStringLiteral("2025-01-01T00:00:00Z"));

// `object` with the member at `path` ("capabilities.audioOutput"; "aliases.1" for an array
// position) set to `value`, or removed when `value` is undefined.
QJsonObject with(QJsonObject object, const QString &path, const QJsonValue &value);

QByteArray bytes(const QJsonObject &object);

} // namespace AICatalogTestData
