/*
 * Builds the centred labels the stages share; the caller's layout places them. QLabel draws its
 * text in WindowText, so the placeholder tone is copied into that role.
 */
#include "timing/ui/StageLabel.h"

namespace tolvan {

QLabel* stageLabel(QWidget* parent, int pixelSize, StageTone tone, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    if (tone == StageTone::placeholder) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

} // namespace tolvan
