#include "DesignViewsOutsideText.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A small PNG, so that an image that is fetched loads (and says nothing).
QByteArray outsideTextPng()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What identifies `written` in a text that may be cut short (a name elided to its line): all of
// it up to its first image tag, the tag's name included.
QString outsideTextMark(const QString &written)
{
    const qsizetype image = written.indexOf(QLatin1String("<img"));
    return image < 0 ? written : written.left(image + 4);
}

bool outsideTextIsTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

// Whether a text item that holds `mark` draws it as written: a text field always does, a Text or
// TextEdit in plain format when it holds `mark` itself (Text.PlainText and TextEdit.PlainText are
// both 0), one in a rich format when it holds `mark` escaped, never as markup (the kit's code-span
// label with a code span in its text).
bool outsideTextDrawnAsWritten(const QQuickItem *item, const QString &mark)
{
    if (item->inherits("QQuickTextInput"))
        return true;
    const QString text = item->property("text").toString();
    if (item->property("textFormat").toInt() == 0)
        return text.contains(mark);
    return text.contains(mark.toHtmlEscaped()) && !text.contains(mark);
}

QString outsideTextItemName(const QQuickItem *item)
{
    const QString name =
        item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->objectName().isEmpty())
            return name + QStringLiteral(" in ") + parent->objectName();
    }
    return name;
}

} // namespace

DesignViewsOutsideText::DesignViewsOutsideText()
{
    const QByteArray png = outsideTextPng();
    m_server.setFallbackHandler([png](const TaviScriptedHttpServer::Request &) {
        return TaviScriptedHttpServer::Reply::text(200, png, "image/png");
    });
    m_listening = m_server.start();
}

QString DesignViewsOutsideText::markup(const QString &name) const
{
    return QStringLiteral("<b>x</b><img src=\"%1\">")
        .arg(m_server.url("/" + name.toUtf8() + ".png").toString());
}

QList<QQuickItem *> DesignViewsOutsideText::holders(QQuickItem *root, const QString &written)
{
    const QString mark = outsideTextMark(written);
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (outsideTextIsTextItem(item)) {
            const QString text = item->property("text").toString();
            if (text.contains(mark) || text.contains(mark.toHtmlEscaped()))
                found << item;
        }
        pending << item->childItems();
    }
    return found;
}

bool DesignViewsOutsideText::shows(QuillonQmlScene &scene, const QString &written, const QString &shownBy)
{
    QQuickItem *within = shownBy.isEmpty() ? scene.window().contentItem() : scene.find(shownBy);
    const QList<QQuickItem *> inside = within ? holders(within, written) : QList<QQuickItem *>();
    return std::any_of(inside.begin(), inside.end(), [](const QQuickItem *item) { return item->isVisible(); });
}

QString DesignViewsOutsideText::problem(QuillonQmlScene &scene, const QString &written, const QString &shownBy)
{
    QQuickItem *within = shownBy.isEmpty() ? scene.window().contentItem() : scene.find(shownBy);
    if (!within)
        return QStringLiteral("no item \"%1\" in the scene").arg(shownBy);
    if (!shows(scene, written, shownBy))
        return shownBy.isEmpty() ? QStringLiteral("no shown text item holds the text")
                                 : QStringLiteral("\"%1\" shows no text item that holds the text").arg(shownBy);
    const QString mark = outsideTextMark(written);
    QStringList asMarkup;
    for (const QQuickItem *item : holders(scene.window().contentItem(), written)) {
        if (!outsideTextDrawnAsWritten(item, mark))
            asMarkup << outsideTextItemName(item) + QStringLiteral(" (format ")
                            + QString::number(item->property("textFormat").toInt()) + u')';
    }
    return asMarkup.isEmpty() ? QString() : QStringLiteral("not drawn as written by ") + asMarkup.join(QStringLiteral(", "));
}

QStringList DesignViewsOutsideText::fetched(QuillonQmlScene &scene)
{
    const QByteArray probePath = "/outside-text-probe-" + QByteArray::number(++m_probes) + ".png";
    QQmlComponent component(&scene.engine());
    component.setData("import QtQuick\nImage {}", QUrl());
    std::unique_ptr<QObject> probe(component.createWithInitialProperties({{"source", m_server.url(probePath)}}));
    QStringList paths;
    if (!probe) {
        paths << QStringLiteral("(the probe image was not made: %1)").arg(component.errorString());
        return paths;
    }
    // Image.Ready is 1, Image.Error 3; a generous limit for a loaded machine.
    const auto status = [&probe] { return probe->property("status").toInt(); };
    if (!QTest::qWaitFor([&status] { return status() == 1 || status() == 3; }, 30000) || status() != 1)
        paths << QStringLiteral("(the probe image did not load)");
    const QList<TaviScriptedHttpServer::Request> requests = m_server.requests();
    for (qsizetype i = m_reported; i < requests.size(); ++i) {
        if (!requests[i].path.startsWith("/outside-text-probe-"))
            paths << QString::fromUtf8(requests[i].path);
    }
    m_reported = requests.size();
    return paths;
}
