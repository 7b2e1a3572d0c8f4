/*
 * Maps a connection state to how the tray item looks: one symbol, an optional tint, its weight and
 * accessible text, plus a tooltip joined from the localised status, the compact label and any
 * exit-switch text. The result is a value the controller compares with the last one it drew, so an
 * unchanged result redraws nothing.
 */
#include "QuillonApp/Controllers/MenuBarStatusItem.h"

#include "TaviKit/Localization/TaviCodeSpans.h"

QColor MenuBarStatusItem::idleTint()
{
    // Used whenever build leaves tint empty, which happens for the stopped and missing-binary
    // states.
    return QColor(158, 164, 172);
}

MenuBarStatusItem MenuBarStatusItem::build(const TorConnectionState &state,
                                           const std::optional<QString> &compactLabel, TaviLanguage language,
                                           const QString &exitSwitchText)
{
    MenuBarStatusItem item;
    item.symbol = QStringLiteral("shield.lefthalf.filled");
    item.semibold = state.isActive();
    // Each state kind sets the accessible text; only error changes the symbol, and the two idle
    // kinds leave tint empty.
    switch (state.kind()) {
    case TorConnectionState::stopped:
    case TorConnectionState::missingBinary:
        item.accessibilityDescription = QStringLiteral("Quillon Idle");
        break;
    case TorConnectionState::bootstrapping:
    case TorConnectionState::reconnecting:
        item.tint = QColor::fromRgbF(0.36f, 0.77f, 1.0f);
        item.accessibilityDescription = QStringLiteral("Quillon Connecting");
        break;
    case TorConnectionState::connected:
        item.tint = QColor::fromRgbF(0.24f, 0.90f, 0.66f);
        item.accessibilityDescription = QStringLiteral("Quillon Connected");
        break;
    case TorConnectionState::error:
        item.symbol = QStringLiteral("exclamationmark.shield.fill");
        item.tint = QColor::fromRgbF(1.0f, 0.39f, 0.49f);
        item.accessibilityDescription = QStringLiteral("Quillon Alert");
        break;
    }
    // An absent label becomes an empty string, which the check below treats as no label.
    item.label = compactLabel.value_or(QString());
    // A tooltip is one font: code spans lose their backticks and keep their words.
    const QString status = TaviCodeSpans::plain(state.statusTitle(language));
    item.tooltip = QStringLiteral("Quillon — ") + status;
    // The label is appended only if the status does not already contain it. Example: status
    // "Protected via Tor" with label "🇩🇪 DE" gives "Quillon — Protected via Tor · 🇩🇪 DE"; a status
    // already containing "45%" with label "45%" gets nothing added.
    if (!item.label.isEmpty() && !status.contains(item.label))
        item.tooltip += QStringLiteral(" · ") + item.label;
    if (!exitSwitchText.isEmpty())
        item.tooltip += QStringLiteral(" · ") + exitSwitchText;
    return item;
}
