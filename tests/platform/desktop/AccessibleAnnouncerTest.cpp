/*
 * Checks that sentences reach assistive technology as accessibility alerts. The announcer is given
 * recordEvent as its way to post, so events land in a list here and no screen reader is needed.
 * That list is shared by the whole process, and the fixture clears it before each test.
 */
#include "platform/desktop/AccessibleAnnouncer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QWidget>

namespace tolvan {
namespace {

// The name is copied when the event is posted. One label serves several sentences, so reading its
// name later would give only the last one.
struct PostedEvent {
    QObject* object;
    QAccessible::Event type;
    QString name;
};

// Every accessibility event an announcer posted, with the accessible name its object had then.
QList<PostedEvent>& posted() {
    static QList<PostedEvent> events;
    return events;
}

void recordEvent(QAccessibleEvent* event) {
    // An object that is not a widget gives a null pointer here and is recorded with an empty name.
    const auto* widget = qobject_cast<QWidget*>(event->object());
    posted().append({event->object(), event->type(), widget ? widget->accessibleName() : QString()});
}

class AccessibleAnnouncerTest : public testing::Test {
protected:
    void SetUp() override { posted().clear(); }

    // Picks out the alerts only, so events of other types posted along the way do not upset the
    // counts.
    static QList<PostedEvent> alerts() {
        QList<PostedEvent> found;
        for (const PostedEvent& event : std::as_const(posted()))
            if (event.type == QAccessible::Alert)
                found.append(event);
        return found;
    }
};

TEST_F(AccessibleAnnouncerTest, eachSentenceIsPostedAsAnAlertOfALabelNamedByIt) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    AccessibleAnnouncer announcer(&window, &recordEvent);

    announcer.announce(QStringLiteral("Copied"));
    announcer.announce(QStringLiteral("The task folder is gone."));

    ASSERT_NE(announcer.label(), nullptr);
    EXPECT_EQ(announcer.label()->parentWidget(), &window);
    // The label takes up no room and shows no text; the sentence is carried by its accessible name
    // alone.
    EXPECT_TRUE(announcer.label()->size().isEmpty());
    EXPECT_TRUE(announcer.label()->text().isEmpty());
    const QList<PostedEvent> spoken = alerts();
    ASSERT_EQ(spoken.size(), 2);
    for (const PostedEvent& event : spoken)
        EXPECT_EQ(event.object, announcer.label());
    EXPECT_EQ(spoken[0].name, QStringLiteral("Copied"));
    EXPECT_EQ(spoken[1].name, QStringLiteral("The task folder is gone."));
}

TEST_F(AccessibleAnnouncerTest, anEmptySentenceAnnouncesNothing) {
    AccessibleAnnouncer announcer(nullptr, &recordEvent);
    announcer.announce(QString());
    EXPECT_TRUE(alerts().isEmpty());
    // No label is made until there is something to say, so an empty sentence leaves none behind.
    EXPECT_EQ(announcer.label(), nullptr);
}

TEST_F(AccessibleAnnouncerTest, aHostThatGoesAwayLeavesTheAnnouncerSpeakingThroughALabelOfItsOwn) {
    AccessibleAnnouncer announcer(nullptr, &recordEvent);
    {
        auto host = std::make_unique<QWidget>();
        AccessibleAnnouncer hosted(host.get(), &recordEvent);
        hosted.announce(QStringLiteral("Before"));
        // Destroying the host also destroys the label, its child. The announcer must notice this
        // and answer null, then make a label without a parent for the next sentence.
        host.reset();
        EXPECT_EQ(hosted.label(), nullptr);
        hosted.announce(QStringLiteral("After"));
        ASSERT_NE(hosted.label(), nullptr);
        EXPECT_EQ(hosted.label()->parentWidget(), nullptr);
    }
    // The first label is gone by now, so only the recorded names may be read; the object pointers
    // in the events must not be followed.
    ASSERT_EQ(alerts().size(), 2);
    EXPECT_EQ(alerts()[1].name, QStringLiteral("After"));
}

} // namespace
} // namespace tolvan
