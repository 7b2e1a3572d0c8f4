#pragma once

#include "QuillonApp/ViewModels/StudioClipboard.h"

// The desktop's clipboard (QGuiApplication::clipboard()), for the view model's copies.
class QuillonSystemClipboard final : public StudioClipboard
{
public:
    void setText(const QString &text) override;
};
