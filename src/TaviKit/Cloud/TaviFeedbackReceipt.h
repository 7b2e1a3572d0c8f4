#pragma once

#include <QString>

// What the feedback server answered to an accepted feedback.
struct TaviFeedbackReceipt
{
    QString referenceCode;
    qint64 attachmentsCount = 0;
    QString message;

    bool operator==(const TaviFeedbackReceipt &other) const = default;
};
