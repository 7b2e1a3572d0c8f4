// The yardstick of bench_app's idle rows: a bare Qt Quick window of the Studio window's size
// with one line of text, on the platform's default scene graph (or what QT_QUICK_BACKEND says),
// shown until the process is told to end.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Bare Qt Quick window"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\n"
                      "Rectangle { width: 1140; height: 760; color: '#0b1220'\n"
                      "  Text { anchors.centerIn: parent; text: 'Bare Qt Quick window'; color: 'white' } }\n",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 2;
    view.setContent(QUrl(), &component, root);
    view.show();
    return app.exec();
}
