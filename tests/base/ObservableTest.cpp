/*
 * Checks that a setter built on updateProperty signals a change and not a mere call: setting a, a
 * and b gives two signals, because the name starts out empty and the second a changes nothing.
 */
#include "base/Observable.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>

namespace tolvan {
namespace {

class Sample : public QObject {
    Q_OBJECT
public:
    void setName(const QString& name) { updateProperty(this, m_name, name, &Sample::nameChanged); }
    QString name() const { return m_name; }
Q_SIGNALS:
    void nameChanged();

private:
    QString m_name;
};

TEST(Observable, onlyAChangedValueNotifies) {
    Sample sample;
    QSignalSpy spy(&sample, &Sample::nameChanged);
    sample.setName(QStringLiteral("a"));
    sample.setName(QStringLiteral("a"));
    sample.setName(QStringLiteral("b"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(sample.name(), u"b");
}

} // namespace
} // namespace tolvan

#include "ObservableTest.moc"
