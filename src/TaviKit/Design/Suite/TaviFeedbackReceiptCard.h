#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The receipt card that replaces the feedback form after an accepted upload.
struct TaviFeedbackReceiptCard
{
    Q_GADGET
    QML_VALUE_TYPE(feedbackReceiptCard)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString referenceText MEMBER referenceText)
    Q_PROPERTY(QString attachmentsText MEMBER attachmentsText)

public:
    bool visible = false;
    QString message;
    QString referenceText;   // "Reference: <code>"
    QString attachmentsText; // camera and count; empty without attachments

    bool operator==(const TaviFeedbackReceiptCard &) const = default;
};
