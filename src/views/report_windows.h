#pragma once

#include "report/template_report_job.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPrintPreviewWidget;
class QScrollArea;
class QTimer;
class TMessungInfo;

// The engine's questions, answered with Qt's print dialog, the file dialog, the preview
// window and the template designer.
class QtReportUi : public ReportUi {
public:
    // `measurement` gives the designer's preview its rows.
    QtReportUi(QWidget* parent, const TMessungInfo* measurement);
    ~QtReportUi() override;
    QPagedPaintDevice* choosePrinter(const QString& title) override;
    std::optional<QString> chooseTemplate(int projectType, const QString& current) override;
    int showPreview(const QString& previewFile) override;
    int design(const DesignRequest& request) override;

private:
    QWidget* parent_;
    const TMessungInfo* measurement_;
    std::unique_ptr<QPrinter> printer_;
};

// One page of a preview at a time, painted from the preview file when shown: memory holds a
// page however long the list is.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    ReportPageView(PreviewFile* file, QScrollArea* area);
    int pageCount() const { return file_ ? file_->pageCount() : 0; }
    int currentPage() const { return page_ + 1; }
    // From 1; clamped to the pages there are.
    void setCurrentPage(int page);
    double zoom() const { return zoom_; }
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitInView();

Q_SIGNALS:
    void pageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { None, Width, Page };
    void SetZoom(double zoom, Fit fit);
    void Refit();

    PreviewFile* file_;
    QScrollArea* area_;
    PageContent content_;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Width;
};

// The preview: pages with zoom and page navigation, printing, and saving as PDF.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `documentTitle` (the measurement's) becomes the title of a PDF saved from here.
    ReportPreviewDialog(const QString& previewFile, QWidget* parent = nullptr,
                        const QString& documentTitle = {});
    ~ReportPreviewDialog() override;
    int pageCount() const;
    // Writes every page into a PDF; false when the file cannot be written.
    bool SaveAsPdf(const QString& path);
    ReportPageView* view() const { return view_; }

private:
    void SaveAsPdfAsked();
    void PrintAsked();

    std::unique_ptr<PreviewFile> file_;
    QString documentTitle_;
    ReportPageView* view_ = nullptr;
};

// The engine's designer: the template's text beside a live preview of the current
// measurement, saved into the template file or the user's copy of it.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const ReportUi::DesignRequest& request, const TMessungInfo* measurement,
                   QWidget* parent = nullptr);
    ~ReportDesigner() override;
    QPlainTextEdit* editor() const { return edtTemplate; }
    QLabel* problemLabel() const { return lblProblem; }
    int previewPages() const { return static_cast<int>(pages_.size()); }
    // Renders the editor's text now (normally a moment after the last key).
    void Render();
    // "Speichern": a shipped template is saved as the user's copy, which then replaces it;
    // any other template in place.
    bool Save();
    // "Speichern unter...": to a file the user chooses; the designer goes on with that file.
    bool SaveAs();
    QString path() const { return request_.path; }

protected:
    void reject() override;

private:
    bool WriteTo(const QString& target);

    ReportUi::DesignRequest request_;
    const TMessungInfo* measurement_;
    std::vector<PageContent> pages_;
    std::unique_ptr<PagePainter> painter_;
    std::unique_ptr<QPrinter> printer_;
    QPlainTextEdit* edtTemplate = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* lblProblem = nullptr;
    QTimer* renderTimer_ = nullptr;
    QString saved_;
};
