/*
 * Drops the program name and hands the remaining arguments to NetconfTool, returning its exit
 * code.
 */
#include "Helpers/QuillonNetconf/NetconfTool.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return NetconfTool(stdout, stderr).run(arguments);
}
