#pragma once

#include "services/RelocationRunner.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// Every text the user reads about a relocation: a line per outcome with its symbol and tone, and the summary.
namespace RelocationReport {

enum class Tone { done, attention, failed };

struct Line {
    QString originalName; // the last path component of the source
    QString originalPath; // the source's full path
    QString symbolName;
    QString title; // one sentence without a full stop
    std::optional<QString> detail;
    Tone tone = Tone::done;
    bool operator==(const Line&) const = default;
};

QList<Line> lines(const QList<RelocationOutcome>& outcomes);
Line line(const RelocationOutcome& outcome);
QString refusalText(RelocationRefusal refusal);
// The title of a line whose item failed at the stage.
QString stageText(RelocationOutcome::Stage stage);
QString summary(const QList<RelocationOutcome>& outcomes, const QString& cardName);

} // namespace RelocationReport

} // namespace tolvan
