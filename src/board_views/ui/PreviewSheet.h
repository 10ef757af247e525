#pragma once

#include "board_views/PreviewContent.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tolvan {

// A sheet that previews one file: its name on top (shortened in the middle), Done, and below the preview at least
// 520 by 420 points: a picture scaled to fit, the start of a text, or else the file's symbol, name, kind and size.
// The file is read on the thread pool, so a large file never freezes the window. Return (Done) and Escape both
// call dismiss.
class PreviewSheet : public QDialog {
    Q_OBJECT
public:
    PreviewSheet(QUrl url, std::function<void()> dismiss, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    // Shows another file in place of the current one.
    void setUrl(const QUrl& url);
    // Whether the file has been read; what was read.
    bool isLoaded() const { return m_loaded; }
    const PreviewContent& content() const { return m_content; }

    QLabel* title() const { return m_title; }
    QPushButton* doneButton() const { return m_done; }
    QPlainTextEdit* textView() const { return m_text; }

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void present(PreviewContent content);
    void elideTitle();

    QUrl m_url;
    std::function<void()> m_dismiss;
    quint64 m_loads = 0;
    bool m_loaded = false;
    PreviewContent m_content;
    QLabel* m_title;
    QPushButton* m_done;
    QStackedWidget* m_pages;
    QWidget* m_image;
    QPlainTextEdit* m_text;
    QWidget* m_other;
    QLabel* m_otherName;
    QLabel* m_otherDetail;
};

} // namespace tolvan
