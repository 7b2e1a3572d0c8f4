#pragma once

#include <QFont>
#include <QString>

// Fitting a one-line text into the width a view gives it.
namespace TaviTextFit {

// `text` as it fits in `width` points in `font`: whole when it fits; else cut after its last
// whole word that still fits with a trailing "…" ("Brimstead Auto (Smart…"); a first word
// that alone does not fit is cut within itself. Needs a QGuiApplication (font metrics).
QString elideAtWord(const QString &text, const QFont &font, qreal width);

} // namespace TaviTextFit
