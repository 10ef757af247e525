#pragma once

#include <QLabel>
#include <QString>

namespace tolvan {

// A centred line of the focus panel's stages at a pixel size, in the text colour or the palette's placeholder one
// (the card's name, the target, the outcome).
enum class StageTone { text, placeholder };
QLabel* stageLabel(QWidget* parent, int pixelSize, StageTone tone, const QString& name);

} // namespace tolvan
