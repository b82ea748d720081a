#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;

// The window TEditWnd shows: a text field over a bar with the two buttons.
class TEditWndForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditWndForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QAction* MenuWW = nullptr;
    bool AllowEsc = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows a modal text editor for a list of lines or for a text file and, on request, saves
// the edited text back. Texts in German or English; events let the owner veto saving and
// hear of commit and cancel.
class TEditWnd : public QObject {
    Q_OBJECT
public:
    enum TLanguage { dlGerman, dlEnglish, dlNone };
    enum class ScrollBars { None, Horizontal, Vertical, Both };
    enum class Placement { Default, CenterScreen, Designed };
    using TStdEvent = std::function<void(TEditWnd& sender)>;
    using TSaveFileEvent =
        std::function<void(TEditWnd& sender, const QString& saveToFile, bool& canSave)>;

    explicit TEditWnd(QObject* owner = nullptr);
    ~TEditWnd() override;

    bool AllowESC = true;
    bool AutoSaveFile = false;
    bool Sizeable = true; // the border: sizeable, or a fixed dialog frame
    QString Caption;
    QColor Color;
    QFont Font;
    TLanguage Language = dlGerman;
    int Left = 0;
    int Top = 0;
    QStringList Lines;
    Placement Position = Placement::CenterScreen;
    ScrollBars ScrollBarStyle = ScrollBars::Vertical;
    TStdEvent OnCancel, OnCommit, OnDestroy;
    TSaveFileEvent OnSaveFile;

    qint16 Height() const { return height_; }
    qint16 Width() const { return width_; }
    void SetHeight(int h) { height_ = static_cast<qint16>(h < 0 ? 0 : h); }
    void SetWidth(int w) { width_ = static_cast<qint16>(w < 0 ? 0 : w); }

    QString LoadFromFile() const { return loadFromFile_; }
    // Empty switches AutoSaveFile off; a missing file is asked about (not with dlNone).
    void SetLoadFromFile(const QString& path);

    // Shows the window modally; true when it was confirmed.
    bool Execute(QWidget* parent = nullptr);

    // Replaces showing the window modally (tests): gets the prepared window, returns its
    // result.
    using Runner = std::function<int(TEditWndForm&)>;
    void SetRunner(Runner runner) { runner_ = std::move(runner); }

private:
    qint16 height_ = 480;
    qint16 width_ = 640;
    QString loadFromFile_;
    Runner runner_;
};
