// Quillon's entry point: composes the application with its default folders and runs it.
#include "QuillonApp/App/QuillonApp.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

int main(int argc, char **argv)
{
    return QuillonApp::run(argc, argv);
}
