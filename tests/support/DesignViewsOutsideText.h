#pragma once

#include "QuillonQmlScene.h"
#include "TaviScriptedHttpServer.h"

#include <QQuickItem>
#include <QString>
#include <QStringList>

// Text from outside (a server's answer, a file, a tool's output, a log line) with markup in it,
// for the view tests that check that such a text is shown as written: never drawn as markup,
// never fetching the images it names. The images it names lie on a server of its own on
// 127.0.0.1, which records what is asked of it.
//
//   DesignViewsOutsideText outside;
//   const QString written = outside.markup("error");   // <b>x</b><img src="http://127.0.0.1:…/error.png">
//   store.setLastError(written);
//   ... show the view ...
//   QTRY_VERIFY(DesignViewsOutsideText::shows(scene, written, "errorRow"));
//   QCOMPARE(outside.fetched(scene).join(u' '), QString());
//   QCOMPARE(DesignViewsOutsideText::problem(scene, written, "errorRow"), QString());
class DesignViewsOutsideText
{
public:
    DesignViewsOutsideText();

    // Whether the image server listens.
    bool listening() const { return m_listening; }

    // "<b>x</b><img src=\"http://127.0.0.1:PORT/<name>.png\">": bold when drawn as markup, and
    // an image that drawing fetches from the server.
    QString markup(const QString &name) const;

    // Whether some shown text item holds `written` (within the item named `shownBy`, when given).
    static bool shows(QuillonQmlScene &scene, const QString &written, const QString &shownBy = {});

    // What is wrong with how `scene` shows `written` (empty when nothing is): no shown text item
    // holds it (within the item named `shownBy`, when given), or an item that holds it does not draw
    // it as written. A text item is a Text, a TextEdit or a text field (the kit's code-span label is
    // a Text inside). One holds the text when its `text` contains it up to its first image tag (so a
    // text cut short to fit still counts), as it is or escaped for rich text; it draws the text as
    // written when it is a text field, when its format is plain and it holds the text as it is, or
    // when its format is rich and it holds the text only escaped (the kit's code-span label showing
    // a code span).
    static QString problem(QuillonQmlScene &scene, const QString &written, const QString &shownBy = {});

    // The images the server was asked for since the last call (their paths), once an image that
    // the scene's engine loads from it has come in: images asked for before then have come in too.
    QStringList fetched(QuillonQmlScene &scene);

    // The text items under `root` (itself included, the window's overlay when `root` is its
    // content item) that hold `written`, hidden ones too.
    static QList<QQuickItem *> holders(QQuickItem *root, const QString &written);

private:
    TaviScriptedHttpServer m_server;
    bool m_listening = false;
    int m_probes = 0;
    qsizetype m_reported = 0; // requests fetched() has looked at
};
