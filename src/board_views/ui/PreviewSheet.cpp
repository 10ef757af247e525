/*
 * Builds a window-modal sheet whose body is a stack of three pages, and fills it from a read that
 * runs in the background. Each load shows the plain file page first, then starts the read; its
 * result reaches present() only if the sheet still exists and no newer load has begun. present()
 * chooses the page by the kind of content. The sheet does not close itself: it calls the dismiss
 * callback and leaves the rest to its owner.
 */
#include "board_views/ui/PreviewSheet.h"

#include "base/InBackground.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Pictures are decoded at most this large, enough for the preview on a high-density screen.
constexpr QSize imageBound(1600, 1200);

// A picture scaled down to fit and centred, never enlarged past its own size.
class ImagePreview : public QWidget {
public:
    using QWidget::QWidget;
    void setImage(QImage image) {
        m_image = std::move(image);
        update();
    }

protected:
    // Nothing is drawn until a picture has been set. The position is worked out afresh on each
    // paint, so a resize needs no extra handling.
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area = rect().adjusted(12, 12, -12, -12);
        // Dividing by the device pixel ratio shows one image pixel per screen pixel. At ratio 2 a
        // 1600 by 1200 picture counts as 800 by 600; in a 520 by 420 page the area is 496 by 396,
        // so it shrinks to 496 by 372 and starts at (12, 24).
        QSize shown = m_image.size() / devicePixelRatioF();
        if (shown.width() > area.width() || shown.height() > area.height())
            shown = shown.scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (area.width() - shown.width()) / 2,
                           area.top() + (area.height() - shown.height()) / 2, shown.width(), shown.height());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// The file's symbol in the secondary colour of the current look.
class FileSymbol : public QWidget {
public:
    explicit FileSymbol(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(64, 64);
    }

protected:
    // The colour and pixel ratio are looked up on each paint, so a changed palette or another
    // screen takes effect at the next repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(
            0, 0,
            symbolPixmap(QStringLiteral("doc"), 64, ThemeColor::secondaryText.resolve(palette()), devicePixelRatioF()));
    }
};

// The divider under the header, in the text colour faded for the current look.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.15f);
        painter.fillRect(rect(), line);
    }
};

// The parameters are taken by value because a coroutine outlives the call that started it, and
// references to the caller's variables would dangle after the first wait.
QCoro::Task<> readAndShow(QPointer<PreviewSheet> sheet, QString path, std::function<void(PreviewContent)> show) {
    auto reading = inBackground(&PreviewContent::read, path, imageBound);
    PreviewContent content = co_await std::move(reading);
    // The sheet may be destroyed while the file is being read; the result is then dropped.
    if (sheet)
        show(std::move(content));
}

} // namespace

PreviewSheet::PreviewSheet(QUrl url, std::function<void()> dismiss, QWidget* parent)
    : QDialog(parent)
    , m_url(std::move(url))
    , m_dismiss(std::move(dismiss))
    , m_title(new QLabel(this))
    , m_done(new QPushButton(QStringLiteral("Done"), this))
    , m_pages(new QStackedWidget(this))
    , m_image(new ImagePreview(m_pages))
    , m_text(new QPlainTextEdit(m_pages))
    , m_other(new QWidget(m_pages))
    , m_otherName(new QLabel(m_other))
    , m_otherDetail(new QLabel(m_other)) {
    // The members above only create the widgets; this body styles and arranges them. The first
    // load comes last because it already writes to the labels and switches the page.
    setObjectName(QStringLiteral("previewSheet"));
    // File names are never markup.
    for (QLabel* label : {m_title, m_otherName, m_otherDetail})
        label->setTextFormat(Qt::PlainText);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    QFont titleFont = m_title->font();
    titleFont = scaledFont(titleFont, 13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("preview.title"));
    m_title->setMinimumWidth(50);
    // With its width hint ignored, a long name cannot widen the sheet. The layout alone decides
    // the label's width, which elideTitle() then fits the text to; otherwise the text and the
    // width would depend on each other.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_done->setObjectName(QStringLiteral("preview.done"));
    // As the default button, Done also answers Return, which therefore takes the same way out as a
    // click.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &PreviewSheet::reject);
    header->addWidget(m_done);
    layout->addLayout(header);
    layout->addWidget(new Hairline(this));

    m_pages->setMinimumSize(520, 420);
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->document()->setDocumentMargin(12);
    m_text->setObjectName(QStringLiteral("preview.text"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* otherLayout = new QVBoxLayout(m_other);
    otherLayout->addStretch(1);
    otherLayout->addWidget(new FileSymbol(m_other), 0, Qt::AlignHCenter);
    QFont nameFont = m_otherName->font();
    nameFont = scaledFont(nameFont, 15);
    nameFont.setBold(true);
    m_otherName->setFont(nameFont);
    m_otherName->setAlignment(Qt::AlignCenter);
    m_otherName->setWordWrap(true);
    m_otherName->setObjectName(QStringLiteral("preview.name"));
    otherLayout->addWidget(m_otherName);
    m_otherDetail->setAlignment(Qt::AlignCenter);
    m_otherDetail->setForegroundRole(QPalette::PlaceholderText);
    m_otherDetail->setWordWrap(true);
    m_otherDetail->setObjectName(QStringLiteral("preview.detail"));
    otherLayout->addWidget(m_otherDetail);
    otherLayout->addStretch(1);
    m_pages->addWidget(m_other);
    m_pages->addWidget(m_image);
    m_pages->addWidget(m_text);
    layout->addWidget(m_pages, 1);
    load();
}

// Also reads again when the URL is the one already shown, since the two are not compared.
void PreviewSheet::setUrl(const QUrl& url) {
    m_url = url;
    load();
}

// QDialog::reject() is deliberately not called, so the sheet stays open until the owner closes it
// in the callback. With an empty callback nothing happens. QDialog sends Escape and the window's
// close button here too.
void PreviewSheet::reject() {
    if (m_dismiss)
        m_dismiss();
}

// The title was shortened for the old width, so it has to be shortened again from the full name.
void PreviewSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    elideTitle();
}

// Starts from the URL's full name each time, never from the label's text, so a wider sheet brings
// back letters cut earlier. The tooltip and the accessible name keep the whole name.
void PreviewSheet::elideTitle() {
    const QString name = m_url.fileName();
    m_title->setText(QFontMetrics(m_title->font()).elidedText(name, Qt::ElideMiddle, m_title->width()));
    m_title->setToolTip(name);
    m_title->setAccessibleName(name);
}

// Resets the sheet to the file page with just the name, so the previous file's picture or text is
// not shown under the new title. m_content still holds the previous file until present() runs, so
// content() matches url() only while isLoaded() is true.
void PreviewSheet::load() {
    elideTitle();
    m_loaded = false;
    m_otherName->setText(m_url.fileName());
    m_otherDetail->clear();
    m_pages->setCurrentWidget(m_other);
    // The number tells this read from later ones. If file A starts as load 1 and setUrl() then
    // starts file B as load 2, A's result finds m_loads at 2 and is discarded, even when it
    // arrives after B's.
    const quint64 load = ++m_loads;
    QPointer<PreviewSheet> self(this);
    readAndShow(self, m_url.toLocalFile(), [self, load](PreviewContent content) {
        if (self && self->m_loads == load)
            self->present(std::move(content));
    });
}

// Runs once for each read that is still current. The content is stored before the page is filled,
// because the pages are filled from m_content.
void PreviewSheet::present(PreviewContent content) {
    m_content = std::move(content);
    m_loaded = true;
    switch (m_content.kind) {
    case PreviewContent::Kind::image:
        // The member is declared as a plain QWidget because ImagePreview is local to this file.
        // The constructor puts nothing else there, so the cast holds.
        static_cast<ImagePreview*>(m_image)->setImage(m_content.image);
        m_pages->setCurrentWidget(m_image);
        break;
    case PreviewContent::Kind::text:
        // A cut text gets an ellipsis on a line of its own, which is added to the view only and
        // not to the stored content.
        m_text->setPlainText(m_content.textIsCut ? m_content.text + QStringLiteral("\n…") : m_content.text);
        m_pages->setCurrentWidget(m_text);
        break;
    case PreviewContent::Kind::other: {
        // Empty parts are left out together with their separators. A type "Archive", a size "2 MB"
        // and a problem "Unreadable" give "Archive — 2 MB" with "Unreadable" on the next line; a
        // problem alone stands without a leading line break.
        QStringList details;
        if (!m_content.typeDescription.isEmpty())
            details.append(m_content.typeDescription);
        if (const QString size = previewSizeText(m_content.size); !size.isEmpty())
            details.append(size);
        QString detail = details.join(QStringLiteral(" — "));
        if (!m_content.problem.isEmpty())
            detail += (detail.isEmpty() ? QString() : QStringLiteral("\n")) + m_content.problem;
        m_otherName->setText(m_content.name);
        m_otherDetail->setText(detail);
        m_pages->setCurrentWidget(m_other);
        break;
    }
    }
}

} // namespace tolvan
