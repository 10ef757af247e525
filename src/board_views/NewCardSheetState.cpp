/*
 * Derives everything the new-card sheet shows from the draft and two flags, keeping nothing
 * between calls. The planned folder name drives most of it: without one there is no number
 * caption, no progress line and no enabled Create button.
 */
#include "board_views/NewCardSheetState.h"

namespace tolvan {

NewCardSheetState NewCardSheetState::of(const NewCardModel& draft, bool isCreating, bool progressDelayPassed) {
    NewCardSheetState state;
    const NewCardModel::FolderPlan plan = draft.plannedFolderName();
    const std::optional<QString> planned = plan.folderName();
    // An empty field is not reported as a problem, so a sheet with nothing typed yet shows the
    // preview text and no warning.
    const std::optional<QString> nameProblem =
        draft.typedName().isEmpty() ? std::nullopt : NewCardModel::nameProblemText(plan);
    if (nameProblem) {
        state.previewIsProblem = true;
        state.previewText = *nameProblem;
    } else {
        state.previewText = NewCardModel::previewText(planned, draft.rootName());
    }
    state.showsNumberCaption = planned.has_value();
    if (const auto& problem = draft.problem()) {
        state.problemText = draft.problemText(*problem);
        state.showsChooseAnotherLocation = problem->isRootProblem();
        state.chooseAnotherLocationEnabled = !isCreating;
    }
    state.nameEnabled = !isCreating;
    state.createEnabled = planned.has_value() && !isCreating;
    // The planned name is required here because the progress title below dereferences it.
    state.showsProgress = progressDelayPassed && planned.has_value();
    state.cancelTitle = state.showsProgress ? QStringLiteral("Close") : QStringLiteral("Cancel");
    if (state.showsProgress)
        state.progressTitle = QStringLiteral("Creating “") + *planned + QStringLiteral("”…");
    return state;
}

} // namespace tolvan
