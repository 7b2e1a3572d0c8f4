// quillon-icon-renderer: writes Quillon's application icon into a hicolor tree at build time.
//   quillon-icon-renderer <hicolor folder> <icon name> <size>...
// writes <hicolor folder>/<n>x<n>/apps/<icon name>.png for each size n.
#include "Tools/QuillonIconRenderer/QuillonAppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawn offscreen, whatever display the build runs beside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QList<int> sizes;
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments.at(i).toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            sizes.clear();
            break;
        }
        sizes << size;
    }
    if (arguments.size() < 4 || sizes.isEmpty()) {
        std::fprintf(stderr, "usage: quillon-icon-renderer <hicolor folder> <icon name> <size 1...4096>...\n");
        return 2;
    }
    for (const int size : std::as_const(sizes)) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QString path = folder + QLatin1Char('/') + arguments.at(2) + QStringLiteral(".png");
        QSaveFile file(path);
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)
            || !QuillonAppIcon::render(size).save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "quillon-icon-renderer: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
