#pragma once

#include "TaviKit/Design/Suite/TaviVirtualMemoryPill.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The virtual-memory header pill as its view binds it: the pill for the
// host's latest summary, and the click. Without a tap action from the host a
// click brings the memory-offload sibling forward (or starts it).
class TaviVirtualMemoryPillBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviVirtualMemoryPill pill READ pill NOTIFY pillChanged)

public:
    using Inputs = TaviVirtualMemoryPill::Inputs;

    explicit TaviVirtualMemoryPillBackend(Inputs inputs, std::function<void()> onTap = {}, QObject *parent = nullptr);

    TaviVirtualMemoryPill pill() const { return m_pill; }
    void setInputs(const Inputs &inputs);

    Q_INVOKABLE void tap();

Q_SIGNALS:
    void pillChanged();

private:
    std::function<void()> m_onTap;
    TaviVirtualMemoryPill m_pill;
};
