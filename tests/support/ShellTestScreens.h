#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRect>

// Two desktop screens for the offscreen platform, side by side: the primary 1600 × 1000 at
// (0, 0) and a second 1280 × 1024 at (1600, 0). Call before the application object is made;
// does nothing when the test runs on another platform (an X server).
namespace ShellTestScreens {

inline const QRect primary{0, 0, 1600, 1000};
inline const QRect secondary{1600, 0, 1280, 1024};

inline void install()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = QDir::temp().filePath(QStringLiteral("quillon-shell-screens-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(R"({"screens": [
        {"name": "primary", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "secondary", "x": 1600, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

} // namespace ShellTestScreens
