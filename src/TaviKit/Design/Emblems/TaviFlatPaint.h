#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

// How one shape of an emblem is put down: in a colour (normal blending), or as a
// cut-out that erases `strength` (0 to 1) of whatever the emblem drew beneath it.
class TaviFlatPaint
{
public:
    enum class Kind { color, cutout };

    static TaviFlatPaint color(const QColor &color) { return TaviFlatPaint(Kind::color, color, 0); }
    static TaviFlatPaint cutout(qreal strength) { return TaviFlatPaint(Kind::cutout, {}, strength); }

    Kind kind() const { return m_kind; }
    QColor colorValue() const { return m_color; }
    qreal strength() const { return m_strength; }

    // Each call brackets its own painter state, so neither the colour nor the
    // destination-out mode of a cut-out leaks into the next shape.
    void fill(QPainter &painter, const QPainterPath &path) const;
    // Round caps and round joins, as every emblem stroke.
    void stroke(QPainter &painter, const QPainterPath &path, qreal lineWidth) const;

    friend bool operator==(const TaviFlatPaint &a, const TaviFlatPaint &b)
    {
        return a.m_kind == b.m_kind && a.m_color == b.m_color && qFuzzyCompare(1 + a.m_strength, 1 + b.m_strength);
    }

private:
    TaviFlatPaint(Kind kind, const QColor &color, qreal strength)
        : m_kind(kind), m_color(color), m_strength(strength) {}

    QColor brushColor() const;
    void prepare(QPainter &painter) const;

    Kind m_kind;
    QColor m_color;
    qreal m_strength;
};
