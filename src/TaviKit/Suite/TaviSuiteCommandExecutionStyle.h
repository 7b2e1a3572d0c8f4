#pragma once

#include <QString>

#include <optional>

// How a suite command is carried out at its target.
enum class TaviSuiteCommandExecutionStyle {
    headlessFeature, // without a window: command-line tool, else a pending command
    overlayOrMiniUI, // the target's overlay or small window; never brought to the front
    openUI,          // the target's main window; brought to the front on request
};

QString taviSuiteCommandExecutionStyleToRaw(TaviSuiteCommandExecutionStyle style);
// Exactly the three raw values.
std::optional<TaviSuiteCommandExecutionStyle> taviSuiteCommandExecutionStyleFromRaw(const QString &raw);
