#pragma once

#include <QString>

// The desktop clipboard. The application shell supplies the production form (it needs
// QGuiApplication); tests use StudioRecordingClipboard.
class StudioClipboard
{
public:
    virtual ~StudioClipboard() = default;

    // Replaces the clipboard's content with the plain text.
    virtual void setText(const QString &text) = 0;
};
