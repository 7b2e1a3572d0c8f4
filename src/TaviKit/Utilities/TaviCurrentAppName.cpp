/*
 * Collects possible names in order and returns the first one that is not blank after trimming;
 * otherwise it returns the fallback.
 */
#include "TaviKit/Utilities/TaviCurrentAppName.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QVariant>

QString taviResolvedCurrentAppName(const QString &fallback)
{
    QStringList candidates;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        // A QGuiApplication's property; a plain QCoreApplication has none.
        candidates << application->property("applicationDisplayName").toString();
        candidates << QCoreApplication::applicationName();
    }
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (comm.open(QIODevice::ReadOnly))
        candidates << QString::fromUtf8(comm.readAll());
    for (const QString &candidate : std::as_const(candidates)) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}
