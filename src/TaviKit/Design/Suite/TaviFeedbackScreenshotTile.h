#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One attachment tile of the feedback sheet: an empty `thumbnail` means the
// data is no image and the tile shows only its size.
struct TaviFeedbackScreenshotTile
{
    Q_GADGET
    QML_VALUE_TYPE(feedbackScreenshotTile)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString sizeText MEMBER sizeText)
    Q_PROPERTY(QUrl thumbnail MEMBER thumbnail)

public:
    QString id;
    QString sizeText;
    QUrl thumbnail; // a small PNG as a data URL

    bool operator==(const TaviFeedbackScreenshotTile &) const = default;
};
