/*
 * Passes the arguments after the program path to QuillonCLI::main; taviWaitFor yields the exit
 * status.
 */
#include "QuillonCLI/QuillonCLI.h"

#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return taviWaitFor(QuillonCLI::main(app.arguments().mid(1)));
}
