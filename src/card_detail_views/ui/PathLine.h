#pragma once

#include <QLabel>

namespace tolvan {

// A line of text shortened at its start when too long (the end of a path stays visible), the whole text as its
// tooltip, selectable.
class PathLine : public QLabel {
public:
    explicit PathLine(QWidget* parent);
    void setPath(const QString& path);
    const QString& path() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_path;
};

} // namespace tolvan
