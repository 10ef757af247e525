/*
 * Connects the board model to the panels that answer its questions: construction installs the
 * focus-length prompt and two folder pickers on the board, destruction takes them out. Both
 * pickers run one coroutine, which yields a single folder's URL or nothing. The pickers capture
 * the window weakly and not this object.
 */
#include "shell/ui/GraphPanels.h"

#include "folders/ui/OpenPanel.h"
#include "platform/Defaults.h"
#include "shell/ModelGraph.h"

namespace tolvan {

namespace {

// One folder, picked in a file dialog of our own: no files, no new folders.
QCoro::Task<std::optional<QUrl>> pickOneFolder(QPointer<QWidget> window, QString prompt, QString message,
                                               std::optional<QUrl> directory, QString name) {
    // The parameters are taken by value because the coroutine can be suspended long after its
    // caller's arguments are gone.
    OpenPanelRequest request;
    request.prompt = std::move(prompt);
    request.message = std::move(message);
    request.directory = std::move(directory);
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    request.allowsMultipleSelection = false;
    request.canCreateDirectories = false;
    request.dialogName = name;
    request.messageName = name + QStringLiteral(".message");
    request.panelName = name + QStringLiteral(".folders");
    const QList<QUrl> chosen = co_await OpenPanel::run(window, std::move(request));
    // An empty choice becomes nullopt, so first() always has an element to return.
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace

GraphPanels::GraphPanels(ModelGraph& graph, FocusSettings& focus, X11Connection* x11, QWidget* window)
    : m_board(graph.board())
    , m_focusPanel(graph.timer(), Defaults::standard(), x11)
    , m_budgetPanel(m_prompt, focus) {
    m_board.setBudgetPrompt(&m_asking);
    const QPointer<QWidget> owner(window);
    m_board.setDropFolderPicker([owner](BoardModel::DropFolderPanel panel) {
        return pickOneFolder(owner, panel.prompt, panel.message, panel.directory,
                             QString::fromLatin1(dropFolderPanelName));
    });
    m_board.setLocatePanel([owner](BoardModel::LocateRequest request) {
        return pickOneFolder(owner, request.prompt, request.message, request.directory,
                             QString::fromLatin1(locatePanelName));
    });
}

GraphPanels::~GraphPanels() {
    // Another prompt set on the board in the meantime stays; only this object's own is removed,
    // before m_asking is destroyed.
    if (m_board.budgetPrompt() == &m_asking)
        m_board.setBudgetPrompt(nullptr);
    m_board.setDropFolderPicker({});
    m_board.setLocatePanel({});
}

} // namespace tolvan
