#pragma once

#include "QuillonApp/Presenters/StudioTone.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one mapping from a tone of the presenters to a colour: success, warning and danger are the
// design tokens, accent is the product's accent, muted and neutral are the muted and secondary
// text colours. In QML: `color: StudioTonePalette.color(hero.orbTone, root.accent)`.
class StudioTonePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StudioTonePalette(QObject *parent = nullptr);

    static QColor colorOf(StudioTone tone, const QColor &accent);
    // `tone` is a StudioTones::Tone as QML reads it.
    Q_INVOKABLE QColor color(int tone, const QColor &accent) const;
};
