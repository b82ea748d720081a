#pragma once

#include <QWidget>

class QTextBrowser;

// The manual in a window of its own beside the main window, so that it opens at a section
// whatever browser the desktop has (or none) and stays open while the user works.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the one help window with `file` at the section `anchor` (its start when empty);
    // it closes with `owner`.
    static THelpWindow* Open(QWidget* owner, const QString& file, const QString& anchor);
    // The open help window, if any.
    static THelpWindow* Instance();

    QTextBrowser* browser() const { return browser_; }

    ~THelpWindow() override;

private:
    explicit THelpWindow(QWidget* owner);
    QTextBrowser* browser_ = nullptr;
};
