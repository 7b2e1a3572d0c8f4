// Quillon's entry point: composes the application with its default folders and runs it.
#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/App/QuillonRenderer.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

int main(int argc, char **argv)
{
    // Started by Quillon itself to read the OpenGL renderer in a process of its own.
    if (qEnvironmentVariableIsSet(QuillonRenderer::probeVariable))
        QuillonRenderer::runProbe(argc, argv);
    return QuillonApp::run(argc, argv);
}
