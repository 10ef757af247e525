#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tolvan {

class SpaceProviding;

// One desktop label as the controller drives it: made hidden for one desktop, positioned, given its name and
// colour, placed on its desktop, raised or lowered, closed. Closing raises the generation and clears isPlaced; a
// closed label is not used again.
class DesktopLabelPanel {
public:
    virtual ~DesktopLabelPanel() = default;

    virtual const QString& spaceUUID() const = 0;
    virtual bool isPlaced() const = 0;
    virtual qint64 generation() const = 0;

    virtual void configureLayers() = 0;
    // On the screen with that number (its place among the application's screens), else the primary screen.
    virtual void positionOnScreen(std::optional<std::uint32_t> screenNumber) = 0;
    // Draws the name on the colour; the same name and colour again draw nothing.
    virtual void apply(const QString& name, const QString& colorHex) = 0;
    // Places the label on its desktop and shows it there; true when it is. True at once when already placed; false
    // when it was closed meanwhile.
    virtual QCoro::Task<bool> moveToSpace(SpaceProviding& provider) = 0;
    // 0: the normal level; 3: above other windows (while the desktop overview is open).
    virtual void setLevel(int level) = 0;
    virtual void close() = 0;
};

// Makes the labels (the widgets live in the UI library).
class DesktopLabelWindowFactory {
public:
    virtual ~DesktopLabelWindowFactory() = default;
    virtual std::unique_ptr<DesktopLabelPanel> makeLabel(const QString& spaceUUID) = 0;
};

} // namespace tolvan
