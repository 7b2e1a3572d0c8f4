#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One command in flight between suite tools; the content of a command file.
struct TaviSuiteCommandEnvelope
{
    QUuid id;
    QDateTime timestamp;
    TaviSuiteApp sourceApp;
    TaviSuiteApp targetApp;
    TaviSuiteCommandKind kind;
    std::optional<qint32> targetPID;
    std::optional<QString> targetName;
    std::optional<QString> payload;

    bool operator==(const TaviSuiteCommandEnvelope &other) const = default;

    // One compact JSON object; absent optionals are left out. The id is
    // written in upper case, the timestamp in whole seconds UTC.
    std::optional<QByteArray> toJson() const;
    // All or nothing: every required key with the right type, a known kind
    // and rows, a whole-second date, a 32-bit pid. Unknown keys are ignored.
    static std::optional<TaviSuiteCommandEnvelope> fromJson(const QByteArray &bytes);
};
