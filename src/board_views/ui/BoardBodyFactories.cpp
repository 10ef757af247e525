// The parts of the board window body that the app builds from widgets of their own: the filter bar, the due-soon
// list, the new-card sheet and the projects-and-tags sheet. The update banner waits for the updates of a later
// version and is left out.
#include "board_views/ui/BoardBodyFactories.h"

#include "board/BoardModel.h"
#include "board_views/ui/DueSoonView.h"
#include "board_views/ui/FilterBar.h"
#include "board_views/ui/NewCardSheet.h"
#include "board_views/ui/ProjectsAndTagsSheet.h"
#include "folders/ui/FileDialogFolderChooser.h"

#include <memory>

namespace tolvan {

BoardBodyFactories BoardBodyFactories::standard(Clock& clock) {
    BoardBodyFactories parts;
    parts.bar = [](BoardModel& board, QWidget* parent) -> QWidget* {
        // The chooser of "Existing Folder…" lives as long as the bar that uses it.
        auto chooser = std::make_shared<FileDialogFolderChooser>(parent);
        auto* bar = new FilterBar(&board, chooser.get(), parent);
        QObject::connect(bar, &QObject::destroyed, [chooser] {});
        return bar;
    };
    parts.dueSoon = [](BoardModel& board, QWidget* parent) -> QWidget* { return new DueSoonView(&board, {}, parent); };
    parts.newCardSheet = [&clock](BoardModel& board, NewCardSheetInputs inputs, QWidget* parent) -> QDialog* {
        auto* sheet = new NewCardSheet(&inputs.card, std::move(inputs.create), std::move(inputs.cancel), clock, parent);
        sheet->setCreating(inputs.isCreating);
        QObject::connect(&board, &BoardModel::isCreatingNewCardChanged, sheet,
                         [sheet, &board] { sheet->setCreating(board.isCreatingNewCard()); });
        return sheet;
    };
    parts.projectsAndTagsSheet = [](BoardModel& board, std::function<void()> dismiss, QWidget* parent) -> QDialog* {
        return new ProjectsAndTagsSheet(&board, std::move(dismiss), parent);
    };
    return parts;
}

} // namespace tolvan
