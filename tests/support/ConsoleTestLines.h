#pragma once

#include <QString>
#include <QStringList>

// "line 1" … "line <count>": console lines whose order and cut are easy to read in a failure.
inline QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}
