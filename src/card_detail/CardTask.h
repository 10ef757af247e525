#pragma once

#include "store/CardStatus.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace tolvan {

// One numbered task folder of a card, as read from the card's folder. Its identity is the folder's path.
struct CardTask {
    // Progress read from the task's working file: ticked steps and all steps (total at least 1).
    struct Steps {
        std::int64_t done = 0;
        std::int64_t total = 0;
        bool operator==(const Steps&) const = default;
    };

    QUrl url;                   // the task folder, as listed
    QString name;               // the folder's name, as listed
    std::int64_t number = 0;    // the name's leading number
    std::optional<Steps> steps; // absent when the working file is missing, unreadable, refused or has no steps
    CardStatus status = CardStatus::notStarted;

    // The identity: the folder's path, without percent-encoding.
    QString id() const { return url.toLocalFile(); }

    bool operator==(const CardTask&) const = default;
};

} // namespace tolvan

Q_DECLARE_TYPEINFO(tolvan::CardTask, Q_RELOCATABLE_TYPE);
