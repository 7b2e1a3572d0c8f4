#pragma once

#include <QString>
#include <QVariant>

// The kit's user defaults: one INI file shared by every program of the product
// (see TaviPlatformPaths::userDefaultsFile). Nothing is cached in the process:
// each call opens the file afresh, so a write by one part of the program, or by
// the other program, is seen at the next read.
namespace TaviUserDefaults {

QVariant value(const QString &key, const QVariant &fallback = {});
QString string(const QString &key); // empty when missing or not text
bool contains(const QString &key);
void setValue(const QString &key, const QVariant &value);
void remove(const QString &key);

} // namespace TaviUserDefaults
