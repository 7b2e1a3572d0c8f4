#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// One file attached to a feedback.
struct TaviFeedbackScreenshot
{
    QUuid id;
    QString filename;
    QString mimeType; // "image/png"
    QByteArray data;

    // The size in decimal units ("1.2 MB"), as file managers show it.
    QString formattedSize() const;
};
