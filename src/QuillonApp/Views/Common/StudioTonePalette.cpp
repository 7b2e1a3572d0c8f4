/*
 * Maps a presenter tone to a colour, with the accent passed in by the caller; color() is the QML
 * entry point and takes the tone as an int.
 */
#include "QuillonApp/Views/Common/StudioTonePalette.h"

#include "TaviKit/Design/TaviGlassTokens.h"

StudioTonePalette::StudioTonePalette(QObject *parent)
    : QObject(parent)
{
}

QColor StudioTonePalette::colorOf(StudioTone tone, const QColor &accent)
{
    switch (tone) {
    case StudioTone::accent:
        return accent;
    case StudioTone::success:
        return TaviGlassTokens::success();
    case StudioTone::warning:
        return TaviGlassTokens::warning();
    case StudioTone::danger:
        return TaviGlassTokens::danger();
    case StudioTone::muted:
        return TaviGlassTokens::textMuted();
    case StudioTone::neutral:
        break;
    }
    // Neutral, and any value that matches no case, gets the secondary text colour.
    return TaviGlassTokens::textSecondary();
}

QColor StudioTonePalette::color(int tone, const QColor &accent) const
{
    return colorOf(static_cast<StudioTone>(tone), accent);
}
