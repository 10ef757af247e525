/*
 * Shows one desktop's name on a rounded coloured card, and only once the window has reached that
 * desktop. The constructor fixes the size and decides between translucent and cut corners, a
 * choice configureLayers relies on. apply works out the colours and font size that paintEvent
 * later reads. moveToSpace creates the native window, waits for the move and then shows the
 * result, while close only hides. Both advance the same generation counter, which is how a move
 * still waiting learns that it is out of date.
 */
#include "desktops/ui/DesktopLabelWindow.h"

#include "desktops/DesktopLabelLook.h"
#include "desktops/SpaceProviding.h"
#include "platform/SizeScale.h"
#include "platform/X11Connection.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace tolvan {

using Look = DesktopLabelLook;

DesktopLabelWindow::DesktopLabelWindow(QString spaceUUID, X11Connection* x11)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_spaceUUID(std::move(spaceUUID))
    , m_x11(x11)
    , m_card(Qt::gray) {
    setObjectName(QStringLiteral("desktopLabel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The label is handed out in a unique_ptr, so Qt must not delete it as well when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(scaledPixels(Look::width), scaledPixels(Look::height));
    // Decided once, before winId first creates the native window, because the translucent
    // attribute has to be set by then.
    m_translucent = compositorRuns(x11);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
}

bool DesktopLabelWindow::compositorRuns(X11Connection* x11) {
    if (!x11 || !x11->isUsable())
        return false;
    // By the EWMH convention a compositing manager owns one selection per X screen, so screen 0 is
    // checked through _NET_WM_CM_S0.
    const xcb_atom_t selection = x11->atom(QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(x11->screen()));
    if (selection == XCB_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(x11->xcb(), xcb_get_selection_owner(x11->xcb(), selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    x11->drainSoon();
    return owned;
}

QFont DesktopLabelWindow::labelFont(double points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    // Qt rejects pixel sizes of zero or less, so a tiny scaled size is raised to 1.
    font.setPixelSize(std::max(1, qRound(scaledPoints(points))));
    return font;
}

void DesktopLabelWindow::configureLayers() {
    // The card is drawn whole in paintEvent; without a compositor the window's shape cuts its corners.
    if (m_translucent)
        return;
    QPainterPath rounded;
    const qreal radius = scaledPoints(Look::cornerRadius);
    rounded.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void DesktopLabelWindow::positionOnScreen(std::optional<std::uint32_t> screenNumber) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A missing number, or one past the end of the list, falls back to the primary screen.
    QScreen* screen = screenNumber && *screenNumber < static_cast<std::uint32_t>(screens.size())
                          ? screens.at(static_cast<qsizetype>(*screenNumber))
                          : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    const int margin = scaledPixels(Look::screenMargin);
    // y grows downwards here: 64 points above the bottom edge.
    move(area.left() + margin, area.top() + area.height() - margin - height());
}

void DesktopLabelWindow::apply(const QString& name, const QString& colorHex) {
    // Both fields start without a value, so the first call draws even for an empty name; later
    // calls with the same pair change nothing.
    if (m_appliedName == name && m_appliedColorHex == colorHex)
        return;
    m_appliedName = name;
    m_appliedColorHex = colorHex;
    const Look::Rgb card = Look::cardColor(colorHex);
    m_card =
        QColor::fromRgbF(static_cast<float>(card.red), static_cast<float>(card.green), static_cast<float>(card.blue));
    m_text = Look::textIsWhite(card) ? Qt::white : Qt::black;
    // labelFont scales the points it is given, so the measured text and the scaled width are both
    // in pixels while the chosen size stays unscaled.
    m_fontPoints = Look::fittingFontSize(name, scaledPoints(Look::textWidth), [](const QString& text, double points) {
        return QFontMetricsF(labelFont(points)).horizontalAdvance(text);
    });
    ++m_draws;
    update();
}

QString DesktopLabelWindow::shownText() const {
    if (!m_appliedName)
        return {};
    // A name that fits at the chosen size comes back unchanged; only a wider one gets the
    // ellipsis.
    return QFontMetricsF(labelFont(m_fontPoints))
        .elidedText(*m_appliedName, Qt::ElideRight, scaledPoints(Look::textWidth));
}

void DesktopLabelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_card);
    const qreal radius = scaledPoints(Look::cornerRadius);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(m_text);
    painter.setFont(labelFont(m_fontPoints));
    const QRectF textFrame(scaledPoints(Look::textInsetX), scaledPoints(Look::textInsetY),
                           scaledPoints(Look::textWidth), height() - 2 * scaledPoints(Look::textInsetY));
    painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

QCoro::Task<bool> DesktopLabelWindow::moveToSpace(SpaceProviding& provider) {
    if (m_isPlaced)
        co_return true;
    // Example: this call holds 1 and close runs during the wait, making the counter 2; 1 no longer
    // matches, so the call returns false and shows nothing.
    const qint64 generation = ++m_generation;
    const QPointer<DesktopLabelWindow> self(this);
    // The native window exists from here on, still unmapped: it names its own desktop and states, which the window
    // manager reads when the window maps.
    const auto window = static_cast<WindowNumber>(winId());
    if (m_x11 && m_x11->isUsable())
        m_x11->setWindowStates(static_cast<xcb_window_t>(window), WindowState::skipTaskbar | WindowState::skipPager,
                               true);
    auto moving = provider.moveWindow(window, m_spaceUUID);
    const bool moved = co_await std::move(moving);
    // The window may have been destroyed during the wait, so self is tested before any member is
    // read. After a failed move m_isPlaced stays false and a later call tries again.
    if (!self || generation != m_generation)
        co_return false;
    m_isPlaced = moved;
    if (moved)
        show();
    co_return moved;
}

void DesktopLabelWindow::setLevel(int level) {
    // Without the created check winId would itself create the native window. A level set before
    // moveToSpace has created it is therefore dropped, not remembered.
    if (!m_x11 || !m_x11->isUsable() || !testAttribute(Qt::WA_WState_Created))
        return;
    m_x11->setWindowStates(static_cast<xcb_window_t>(winId()), WindowState::above, level > 0);
}

// The native window is kept, and the cleared placed flag lets a later moveToSpace ask the provider
// again.
void DesktopLabelWindow::close() {
    ++m_generation;
    m_isPlaced = false;
    hide();
}

std::unique_ptr<DesktopLabelPanel> DesktopLabelWindows::makeLabel(const QString& spaceUUID) {
    return std::make_unique<DesktopLabelWindow>(spaceUUID, m_x11);
}

} // namespace tolvan
