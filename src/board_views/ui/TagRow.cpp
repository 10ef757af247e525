/*
 * Lays out one tag as a row and turns its two controls into signals. The row changes no data
 * itself: a chosen colour or a click on the trash button goes out with the tag last given to
 * setTag, and the display changes when setTag is called again.
 */
#include "board_views/ui/TagRow.h"

#include "board_views/TaxonomySheetRules.h"
#include "board_views/ui/ColorChoice.h"
#include "board_views/ui/ProjectsAndTagsSheetParts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tolvan {

TagRow::TagRow(const Tag& tag, qint64 cardCount, QWidget* parent)
    : QWidget(parent)
    , m_tag(tag)
    , m_color(new ColorChoice(tag.color, this))
    , m_name(new QLabel(this))
    , m_unused(taxonomyCaption(TaxonomyTexts::unused, this, ThemeColor::faintText))
    , m_count(taxonomyCaption(QString(), this))
    , m_trash(new TrashButton(this)) {
    setObjectName(QStringLiteral("tagRow"));
    // Keeps a tag name that contains markup from being rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->addWidget(m_color);
    row->addWidget(m_name);
    row->addWidget(m_unused);
    row->addStretch(1);
    row->addWidget(m_count);
    row->addWidget(m_trash);
    // The handlers read m_tag when they fire, so after setTag they send the new tag and not the
    // one the row was built with.
    connect(m_color, &ColorChoice::chosen, this, [this](const QString& color) { emit recolored(m_tag, color); });
    connect(m_trash, &QPushButton::clicked, this, [this] { emit deleteRequested(m_tag); });
    setTag(tag, cardCount);
}

void TagRow::setTag(const Tag& tag, qint64 cardCount) {
    m_tag = tag;
    m_name->setText(tag.name);
    m_color->setSelection(tag.color);
    // A count of 0 shows both the "unused" caption and the figure 0.
    m_unused->setVisible(cardCount == 0);
    m_count->setText(QString::number(cardCount));
}

} // namespace tolvan
