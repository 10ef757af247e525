/*
 * Shows the outcome of a send as a summary, a scrolling list of report lines and a Close button.
 * The list model keeps its own copy of the model's report lines and replaces it whole when they
 * change; the delegate fetches a complete line through lineRole to measure and paint its row. The
 * summary label follows its own signal, and Close only emits closeRequested, leaving the closing
 * to whoever owns the view.
 */
#include "services/ui/RelocationReportView.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "services/ui/SendToFolderColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tolvan {

namespace {

namespace Color = SendToFolderColor;
using RelocationReport::Line;
using RelocationReport::Tone;

DynamicColor toneColor(Tone tone) {
    switch (tone) {
    case Tone::done:
        return Color::secondaryText;
    case Tone::attention:
        return Color::attention;
    case Tone::failed:
        return Color::failed;
    }
    // Reached only by a value outside the three enumerators, which then gets the plain colour.
    return Color::secondaryText;
}

// One report line: the tone's symbol, then the item's name, the title and the detail, each on one line and
// elided in the middle rather than widening the panel.
class ReportLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Fonts {
        QFont name, title, detail;
    };
    // Both sizeHint and paint take their fonts from here, so the measured height fits the text
    // that is drawn.
    static Fonts fonts(const QFont& base) {
        return {scaledFont(base, 12.5), scaledFont(base, 11.5), scaledFont(base, 11)};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Line line = index.data(ReportLineListModel::lineRole).value<Line>();
        const Fonts f = fonts(option.font);
        // Must add up the same lines and gaps that paint steps through. With text heights of 15,
        // 14 and 13 and scaledPoints giving its argument back, a row with a detail is 15 + 2 + 14
        // + 2 + 13 + 8 = 54 high, and one without is 39.
        qreal height = QFontMetricsF(f.name).height() + scaledPoints(2) + QFontMetricsF(f.title).height();
        if (line.detail)
            height += scaledPoints(2) + QFontMetricsF(f.detail).height();
        // Rounded up so that a fractional height never cuts off the last line.
        return QSize(option.rect.width(), qCeil(height + scaledPoints(8)));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Line line = index.data(ReportLineListModel::lineRole).value<Line>();
        const QPalette& palette = option.palette;
        const Fonts f = fonts(option.font);
        painter->save();
        const QRectF row(option.rect);
        const QFontMetricsF nameMetrics(f.name);
        const int side = scaledPixels(13);
        // The symbol sits on the first line's baseline, as the stack is aligned.
        const qreal baseline = row.top() + nameMetrics.ascent();
        // Rendered for the painting device's pixel ratio, so the symbol stays sharp on a scaled
        // screen.
        const QPixmap symbol = symbolPixmap(line.symbolName, side, toneColor(line.tone).resolve(palette),
                                            painter->device()->devicePixelRatioF());
        // The top is the baseline less the symbol's side, which would rest its lower edge on the
        // baseline; the small addition lets it dip slightly below.
        painter->drawPixmap(QPointF(row.left(), baseline - side + scaledPoints(1.5)), symbol);
        const qreal left = row.left() + side + scaledPoints(8);
        // QRectF's right edge is left plus width, without the one-pixel shortfall of QRect, so the
        // text may use the row's full remaining width.
        const qreal width = row.right() - left;
        qreal y = row.top();
        // Draws at the current y and then moves y below the text and its gap, so the order of the
        // calls is the order of the lines on screen.
        const auto drawLine = [&](const QString& text, const QFont& font, DynamicColor color) {
            const QFontMetricsF metrics(font);
            painter->setFont(font);
            painter->setPen(color.resolve(palette));
            painter->drawText(QRectF(left, y, width, metrics.height()),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              metrics.elidedText(text, Qt::ElideMiddle, width));
            y += metrics.height() + scaledPoints(2);
        };
        drawLine(line.originalName, f.name, Color::primaryText);
        drawLine(line.title, f.title, Color::secondaryText);
        if (line.detail)
            drawLine(*line.detail, f.detail, Color::dimText);
        painter->restore();
    }
};

} // namespace

// The rows are copied at construction because the signal tells only of later changes.
ReportLineListModel::ReportLineListModel(SendToFolderModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_rows(model.reportLines()) {
    connect(&m_model, &SendToFolderModel::reportLinesChanged, this, [this] {
        // The copy is swapped between the begin and end of a reset, so views never see a row count
        // that disagrees with the data.
        beginResetModel();
        m_rows = m_model.reportLines();
        endResetModel();
    });
}

int ReportLineListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReportLineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Line& line = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return line.originalName;
    case Qt::AccessibleTextRole:
        // Screen readers get the name and the title together, as in "a.txt, Moved", since the
        // display role has the name alone; the detail goes into the description.
        return line.originalName + u", "_qs + line.title;
    case Qt::AccessibleDescriptionRole:
        return line.detail.value_or(QString());
    case lineRole:
        return QVariant::fromValue(line);
    default:
        return {};
    }
}

RelocationReportView::RelocationReportView(SendToFolderModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* column = new QVBoxLayout(this);
    const int inset = scaledPixels(16);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(scaledPixels(10));
    m_summary = new ThemedLabel(QString(), Color::primaryText, this);
    m_summary->setObjectName(QStringLiteral("sendToFolder.reportSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    QFont summaryFont = scaledFont(m_summary->font(), 12.5);
    summaryFont.setWeight(QFont::Medium);
    m_summary->setFont(summaryFont);
    column->addWidget(m_summary);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("sendToFolder.reportLines"));
    // The list owns both its row model and its delegate as children, because setModel and
    // setItemDelegate do not take ownership.
    m_list->setModel(new ReportLineListModel(m_model, m_list));
    m_list->setItemDelegate(new ReportLineDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Without selection or focus the list only scrolls, and the keyboard stays with the rest of
    // the panel.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSpacing(0);
    // Lets the background painted behind the list show through.
    m_list->viewport()->setAutoFillBackground(false);
    column->addWidget(m_list, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("sendToFolder.reportClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &RelocationReportView::closeRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);
    const auto sync = [this] { m_summary->setText(m_model.reportSummary().value_or(QString())); };
    connect(&m_model, &SendToFolderModel::reportSummaryChanged, this, sync);
    // Fills the label from the summary already present; a missing summary shows as empty text.
    sync();
}

} // namespace tolvan
