// The card's links: attaching saved links, adding, editing and deleting them, the selection and opening.
#include "card_detail/CardDetailModel.h"

#include "card_detail/CardDetailModelSteps.h"
#include "platform/Workspace.h"
#include "store/LinkRepository.h"
#include "store/LinkURL.h"

#include <QSet>

#include <algorithm>

namespace tolvan {

namespace {

// Saves the link (or finds the one saved under that address) and attaches it to the card, in one job.
void addAndAttachLink(SQLiteConnection& connection, const QString& label, const QString& address,
                      const std::optional<QString>& notes, const QString& cardID) {
    const LinkRepository::Added added = LinkRepository::addLink(connection, label, address, notes);
    LinkRepository::attachLink(connection, added.link.id, cardID);
}

} // namespace

// Takes the ids on the card out of the list of all links and keeps that list's order. With A, B
// and C saved and B on the card, the result is A and C.
QList<Link> CardDetailModel::attachableLinks() const {
    QSet<QString> attached;
    for (const Link& link : m_links)
        attached.insert(link.id);
    QList<Link> attachable;
    for (const Link& link : m_allLinks) {
        if (!attached.contains(link.id))
            attachable.append(link);
    }
    return attachable;
}

// The shared path of every link edit here. Both lists are read again after the write, because
// deleting or renaming a link can change the card's list as well as the list of all links.
QCoro::Task<bool> CardDetailModel::editLinks(QCoro::Task<void> writing) {
    EditRules rules;
    rules.clearsBanner = true;
    auto editing = writeThenReread(StepGuard(this), std::move(writing), &CardDetailModel::readLinkLists,
                                   &CardDetailModel::setLinkLists, std::move(rules));
    co_return co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::attachLink(Link link) {
    // The card's id is read through m_card below, so this check has to come first.
    if (!m_card)
        co_return;
    auto editing = editLinks(database().write(&LinkRepository::attachLink, link.id, m_card->id));
    co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::detachLink(Link link) {
    if (!m_card)
        co_return;
    auto editing = editLinks(database().write(&LinkRepository::detachLink, link.id, m_card->id));
    co_await std::move(editing);
}

QCoro::Task<bool> CardDetailModel::addLink(QString label, QString address, std::optional<QString> notes) {
    if (!m_card)
        co_return false;
    auto editing = editLinks(database().write(&addAndAttachLink, label, address, notes, m_card->id));
    co_return co_await std::move(editing);
}

// The write goes by the link alone, so unlike attachLink this takes no id from m_card. The result
// tells the caller how the edit went.
QCoro::Task<bool> CardDetailModel::updateLink(Link link) {
    auto editing = editLinks(database().write(&LinkRepository::updateLink, link));
    co_return co_await std::move(editing);
}

QCoro::Task<> CardDetailModel::deleteLink(Link link) {
    auto editing = editLinks(database().write(&LinkRepository::deleteLink, link.id));
    co_await std::move(editing);
}

// A count that cannot be read comes back as 0, the same answer as for a link no card uses.
QCoro::Task<qint64> CardDetailModel::linkUsageCount(Link link) {
    auto counting = settle(database().run(&LinkRepository::linkUsageCount, link.id));
    auto counted = co_await std::move(counting);
    co_return counted ? *counted : 0;
}

// Returns true when it has set a selection and false when there is nowhere to go, leaving the
// selection as it was. It does not wrap round at the ends.
bool CardDetailModel::moveLinkSelection(int offset) {
    if (m_links.isEmpty())
        return false;
    const auto it = m_selectedLinkID ? std::find_if(m_links.cbegin(), m_links.cend(),
                                                    [&](const Link& link) { return link.id == *m_selectedLinkID; })
                                     : m_links.cend();
    // Also reached when the selected id is no longer in the list. The selection then enters from
    // the end the move comes from: an offset of 1 picks the first link, -1 the last.
    if (it == m_links.cend()) {
        setSelectedLinkID(offset < 1 ? m_links.last().id : m_links.first().id);
        return true;
    }
    // With three links and the last one selected, an offset of 1 gives 2 + 1 = 3, which is past
    // the end, so the selection stays.
    const qsizetype target = (it - m_links.cbegin()) + offset;
    if (target < 0 || target >= m_links.size())
        return false;
    setSelectedLinkID(m_links.at(target).id);
    return true;
}

void CardDetailModel::openLink(const Link& link) {
    // An address that does not parse throws, and so never reaches the workspace.
    try {
        const LinkURL parsed = LinkURL::parse(link.url);
        m_workspace.open(parsed.url);
    } catch (...) {
        setErrorMessage(QStringLiteral("That link cannot be opened."));
    }
}

} // namespace tolvan
