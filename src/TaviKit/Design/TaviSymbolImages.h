#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Small symbol icons shipped in the kit's resources (":/TaviKit/symbols/<name>.svg"),
// named after the symbol they stand for ("checkmark.circle.fill").
namespace TaviSymbolImages {

QString resourcePath(const QString &symbol);
bool exists(const QString &symbol);
// The symbol drawn pixels x pixels (1...1024) in `tint`; a null image when unknown.
QImage render(const QString &symbol, int pixels, const QColor &tint);

} // namespace TaviSymbolImages
