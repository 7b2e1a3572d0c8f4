#pragma once

#include "TaviKit/Platform/TaviBundle.h"

#include <QString>
#include <QStringList>

// The kit's own resource bundle, "TaviKit_TaviKit.bundle". A copy is compiled
// into the kit, so one is always found; a program may still ship its own copy
// among its resources or next to its executable, which then takes precedence.
namespace TaviResourceBundle {

inline const QString bundleName = QStringLiteral("TaviKit_TaviKit.bundle");
// The kit's compiled-in resources directory.
inline const QString kitResourcesDirectory = QStringLiteral(":/TaviKit/Resources");

// Where the bundle is looked for, in order: the main bundle's resources, the
// kit's own resources, the main bundle's directory.
QStringList candidateDirectories();

// The bundle in the first candidate that holds one; an invalid bundle when
// none does.
TaviBundle resolve(const QStringList &candidates);

// The process-wide bundle, resolved once on first use (thread-safe).
const TaviBundle &module();

} // namespace TaviResourceBundle
