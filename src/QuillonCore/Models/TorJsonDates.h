#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// Dates in the engine's JSON forms: ISO-8601, whole seconds, UTC ("Z").
namespace TorJsonDates {

QString format(const QDateTime &date);
// A text of the form YYYY-MM-DDTHH:MM:SSZ; anything else gives nothing.
std::optional<QDateTime> parse(const QJsonValue &value);

} // namespace TorJsonDates
