/*
 * Builds a collapsible pane whose open flag lives outside it. A click on the header reaches
 * toggle(), which writes the flipped flag through the binding and then either calls settle() at
 * once or runs an animation that feeds showProgress() and ends in settle(). follow() goes the
 * other way: it reads the flag and settles without animation. settle() is where the pane comes to
 * rest, so it makes content that is still lacking, deletes it on closing and lifts the fixed
 * height that showProgress() leaves behind.
 */
#include "card_detail_views/ui/PaneDisclosure.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "platform/MotionPreference.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tolvan {
namespace {

constexpr qreal headerPoints = 36;
constexpr qreal chevronFramePoints = 11;
constexpr qreal chevronPoints = 10;
constexpr qreal gapPoints = 8;
// Equals the chevron's frame plus the gap, 11 + 8 = 19, so the content lines up with the title.
constexpr qreal contentInsetPoints = 19;
constexpr qreal contentBottomPoints = 12;

// The header as screen readers see it: a button that can be expanded, and is or is not.
class HeaderAccessible : public QAccessibleWidget {
public:
    explicit HeaderAccessible(PaneDisclosureHeader* header)
        : QAccessibleWidget(header, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const bool open = static_cast<PaneDisclosureHeader*>(widget())->isOpen();
        state.expandable = true;
        // The two flags are always opposites, so a closed header reads as collapsed and not as
        // something that cannot be expanded.
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // A press from a screen reader goes through click(), so it emits the same clicked signal as
    // the mouse and ends in PaneDisclosure::toggle().
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<PaneDisclosureHeader*>(widget())->click();
    }
};

// The 1-point line above the pane, in the divider colour of the look now shown.
class PaneDivider : public QWidget {
public:
    explicit PaneDivider(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("paneDivider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), PaneColor::divider.resolve(palette()));
    }
};

// Qt offers every registered factory the class names of an object; returning null for the others
// leaves them to the remaining factories. The name must match the class with its namespace, or the
// header falls back to the plain button interface.
QAccessibleInterface* headerAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tolvan::PaneDisclosureHeader") && object && object->isWidgetType())
        return new HeaderAccessible(static_cast<PaneDisclosureHeader*>(object));
    return nullptr;
}

} // namespace

PaneDisclosureHeader::PaneDisclosureHeader(QString title, QWidget* parent)
    : QAbstractButton(parent)
    , m_title(std::move(title)) {
    // The static initialiser runs once per process, with the first header made, however many panes
    // follow.
    static const bool installed = [] {
        QAccessible::installFactory(&headerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("paneDisclosureHeader"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(scaledPixels(headerPoints));
    describe();
}

void PaneDisclosureHeader::setSummary(const QString& summary) {
    if (summary == m_summary)
        return;
    m_summary = summary;
    describe();
    update();
}

void PaneDisclosureHeader::setOpen(bool open) {
    m_open = open;
    describe();
    update();
}

void PaneDisclosureHeader::setTurn(qreal degrees) {
    m_turn = degrees;
    update();
}

// Has to run after each change of the summary or the open state, since screen readers get these
// stored strings and not the members. Title "Notes" with summary "3" is read as "Notes, 3";
// without a summary the comma goes too.
void PaneDisclosureHeader::describe() {
    setAccessibleName(m_summary.isEmpty() ? m_title : m_title + QStringLiteral(", ") + m_summary);
    setAccessibleDescription(m_open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
}

QSize PaneDisclosureHeader::sizeHint() const {
    const int width = scaledPixels(chevronFramePoints + gapPoints) +
                      QFontMetrics(PaneFont::paneTitle()).horizontalAdvance(m_title) + scaledPixels(gapPoints) +
                      QFontMetrics(PaneFont::caption()).horizontalAdvance(m_summary);
    return {width, scaledPixels(headerPoints)};
}

// Holds only the chevron and its gap; paintEvent() elides the title and the summary in whatever is
// left.
QSize PaneDisclosureHeader::minimumSizeHint() const {
    return {scaledPixels(chevronFramePoints + gapPoints), scaledPixels(headerPoints)};
}

void PaneDisclosureHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor secondary = PaneColor::secondaryText.resolve(colours);

    const int frame = scaledPixels(chevronFramePoints);
    const int side = scaledPixels(chevronPoints);
    painter.save();
    // The origin moves to the middle of the chevron's frame so that the turn is about its centre.
    // The right-pointing symbol points down at 90 degrees.
    painter.translate(frame / 2.0, height() / 2.0);
    painter.rotate(m_turn);
    painter.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side),
                       symbolPixmap(QStringLiteral("chevron.right"), side, secondary, devicePixelRatioF()), QRectF());
    painter.restore();

    const int gap = scaledPixels(gapPoints);
    int x = frame + gap;
    const QFontMetrics summaryMetrics(PaneFont::caption());
    // One pixel more than measured gives the elision below some slack, so a summary that fits is
    // not cut.
    const int summaryWidth = m_summary.isEmpty() ? 0 : summaryMetrics.horizontalAdvance(m_summary) + 1;
    // The summary keeps its full width and the title gives way first. With a width of 300 at scale
    // 1 and summaryWidth 61, x is 19 and the title gets 300 - 19 - 69 = 212; the summary then
    // starts at 239, 8 after the title's room ends.
    const int titleRoom = std::max(0, width() - x - (summaryWidth ? summaryWidth + gap : 0));
    painter.setFont(PaneFont::paneTitle());
    painter.setPen(PaneColor::primaryText.resolve(colours));
    painter.drawText(QRect(x, 0, titleRoom, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(PaneFont::paneTitle()).elidedText(m_title, Qt::ElideRight, titleRoom));
    if (summaryWidth) {
        painter.setFont(PaneFont::caption());
        painter.setPen(secondary);
        const int room = std::min(summaryWidth, std::max(0, width() - x));
        painter.drawText(QRect(width() - room, 0, room, height()),
                         Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                         summaryMetrics.elidedText(m_summary, Qt::ElideRight, room));
    }
}

PaneDisclosure::PaneDisclosure(QString title, Binding expanded, ContentFactory content, MotionPreference* motion,
                               QWidget* parent)
    : QWidget(parent)
    , m_expanded(std::move(expanded))
    , m_factory(std::move(content))
    , m_motion(motion)
    , m_header(new PaneDisclosureHeader(std::move(title), this))
    , m_clip(new QWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PaneDivider(this));
    column->addWidget(m_header);
    m_clip->setObjectName(QStringLiteral("paneContentClip"));
    auto* clipLayout = new QVBoxLayout(m_clip);
    clipLayout->setContentsMargins(scaledPixels(contentInsetPoints), 0, 0, scaledPixels(contentBottomPoints));
    clipLayout->setSpacing(0);
    column->addWidget(m_clip);
    connect(m_header, &QAbstractButton::clicked, this, &PaneDisclosure::toggle);
    // Comes last because settle() needs the clip's layout, and it gives the pane the flag's
    // present state without an animation.
    follow();
}

void PaneDisclosure::follow() {
    // Deleting a running animation does not emit finished, so its settle() cannot come later and
    // undo the state set here.
    delete m_animation.data();
    settle(m_expanded.get && m_expanded.get());
}

// The new state is the opposite of the caller's flag, not of m_open, so a flag changed without
// follow() still counts. Without a getter the flag reads as closed.
void PaneDisclosure::toggle() {
    const bool open = !(m_expanded.get && m_expanded.get());
    if (m_expanded.set)
        m_expanded.set(open);
    const int duration = animationMilliseconds(m_motion, open ? openingMilliseconds : closingMilliseconds);
    delete m_animation.data();
    // With no animation settle() does everything, building the content included.
    if (duration == 0) {
        settle(open);
        return;
    }
    // Content left over from a closing that was interrupted is used again. New content is added
    // before the clip is shown, so that it appears together with it.
    if (open && !m_content) {
        m_content = m_factory ? m_factory(m_clip) : nullptr;
        if (m_content) {
            m_clip->layout()->addWidget(m_content);
            m_content->setGraphicsEffect(new QGraphicsOpacityEffect(m_content));
        }
        m_clip->show();
    }
    m_open = open;
    m_header->setOpen(open);
    auto* animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(open ? 0.0 : 1.0);
    animation->setEndValue(open ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showProgress(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, [this, open] { settle(open); });
    // Applies the first frame by hand, so the pane is already at its starting height before the
    // animation runs.
    showProgress(open ? 0.0 : 1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Asks the layout and not the widget, whose height is fixed while animating; the hint includes the
// bottom inset.
int PaneDisclosure::contentHeight() const {
    return m_clip->layout()->sizeHint().height();
}

void PaneDisclosure::showProgress(qreal progress) {
    m_header->setTurn(90 * progress);
    // The clip is held at a share of the full height, measured anew at each step: 212 pixels at
    // progress 0.25 give 53, with the chevron at 22.5 degrees.
    m_clip->setFixedHeight(qRound(contentHeight() * progress));
    if (m_content) {
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
            fade->setOpacity(progress);
    }
}

// Safe to repeat for the same state: content that exists is kept, and the rest is simply set
// again.
void PaneDisclosure::settle(bool open) {
    m_open = open;
    m_header->setOpen(open);
    m_header->setTurn(open ? 90 : 0);
    if (!open) {
        delete m_content.data();
        m_clip->hide();
        return;
    }
    if (!m_content) {
        m_content = m_factory ? m_factory(m_clip) : nullptr;
        if (m_content)
            m_clip->layout()->addWidget(m_content);
    }
    // Drops the fade's effect, so content at rest is painted directly and not through an
    // off-screen picture.
    if (m_content)
        m_content->setGraphicsEffect(nullptr);
    // Undoes setFixedHeight() from showProgress(); otherwise an open pane could not grow when its
    // content does.
    m_clip->setMinimumHeight(0);
    m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
    m_clip->show();
}

} // namespace tolvan
