#pragma once

#include "QuillonApp/ViewModels/StudioClipboard.h"

#include <QStringList>

// Records every text put on the clipboard, oldest first.
class StudioRecordingClipboard final : public StudioClipboard
{
public:
    QStringList texts;

    void setText(const QString &text) override { texts.append(text); }
};
