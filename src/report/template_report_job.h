#pragma once

#include "report/report_job.h"
#include "report/report_template.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;

// Where laid-out pages go.
class PageSink {
public:
    virtual ~PageSink() = default;
    // The page size in layout units.
    virtual QSizeF pageSize() const { return A4LayoutSize(); }
    virtual bool page(const PagePainter& painter, const PageContent& content) = 0;
    virtual bool finish() = 0;
};

// Paints pages straight onto a printer or a PDF writer.
class DeviceSink : public PageSink {
public:
    explicit DeviceSink(QPagedPaintDevice& device);
    ~DeviceSink() override;
    QSizeF pageSize() const override;
    bool page(const PagePainter& painter, const PageContent& content) override;
    bool finish() override;

private:
    QPagedPaintDevice& device_;
    std::unique_ptr<QPainter> painter_;
};

// The pages of a preview, kept in a file as their HTML (so memory holds one page at a time)
// and painted again at any size.
class PreviewFile {
public:
    // Reads the file's header; false when it is none.
    bool open(const QString& path);
    int pageCount() const { return static_cast<int>(offsets_.size()); }
    PageContent page(int index);
    const PagePainter& painter() const { return *painter_; }
    // Paints every page onto `device`, one page each.
    bool paintAll(QPagedPaintDevice& device);

    static bool writeHeader(QIODevice& file, const PagePainter& painter);
    static bool writePage(QIODevice& file, const PageContent& content);

private:
    std::unique_ptr<QIODevice> file_;
    std::vector<qint64> offsets_;
    std::unique_ptr<PagePainter> painter_;
};

// Lays out records as they come: a page holds what fits, the record that does not is
// refused so that the caller starts a new page and places it again.
class ReportComposer {
public:
    ReportComposer(ReportTemplate& tmpl, PageSink& sink);
    ~ReportComposer();
    // Starts the next page; false when the sink failed.
    bool startPage();
    // Places the current record; false when it does not fit on this page.
    bool placeRow();
    bool finish();
    int pages() const { return page_; }

private:
    double rowHeight(const QString& rowHtml);
    bool flushPage();

    ReportTemplate& tmpl_;
    PageSink& sink_;
    PagePainter painter_;
    PageContent current_;
    QString tableHead_;
    QStringList rows_;
    double tableHeadHeight_ = 0;
    double used_ = 0;
    double available_ = 0;
    int page_ = 0;
    bool open_ = false;
    bool failed_ = false;
    QHash<QString, double> rowHeights_; // by the row's HTML with its digits as "0"
};

// What the engine asks of the user interface.
class ReportUi {
public:
    virtual ~ReportUi() = default;
    // The printer for a direct print, or nothing when the user cancelled.
    virtual QPagedPaintDevice* choosePrinter(const QString& title) = 0;
    virtual std::optional<QString> chooseTemplate(int projectType, const QString& current) = 0;
    // 0 once the preview was shown.
    virtual int showPreview(const QString& previewFile) = 0;
    struct Value {
        QString name;
        QString text;
        quint32 type;
    };
    struct DesignRequest {
        QString title;
        int projectType;
        QString path;
        QList<Value> variables;
        QList<Value> fields;
        QHash<QString, QImage> pictures;
    };
    virtual int design(const DesignRequest& request) = 0;
};

// The engine: templates of HTML and Mustache, laid out page by page with QTextDocument.
class TemplateReportJob : public ReportJob {
public:
    explicit TemplateReportJob(ReportUi& ui);
    ~TemplateReportJob() override;

    int JobOpen(int language) override;
    void SetOption(int option, int value) override;
    void ViewerProhibitAction(int action) override;
    void DefineVariableStart() override;
    void DefineVariableExtHandle(const QString& name, const QImage& picture, quint32 type) override;
    void DefineVariableExt(const QString& name, const QString& value, quint32 type) override;
    void DefineFieldStart() override;
    void DefineFieldExt(const QString& name, const QString& value, quint32 type) override;
    int DefineLayout(const QString& title, int projectType, const QString& path) override;
    int PrintWithBoxStart(int projectType, const QString& path, int options, int boxType,
                          const QString& title) override;
    int PrintOptionsDialog(const QString& title) override;
    int SelectFileDlgTitleEx(const QString& title, int projectType, QString& path) override;
    int PrintStart(int projectType, const QString& path, int options) override;
    int Print() override;
    int PrintFields() override;
    int PrintEnd(int pages) override;
    int PreviewDisplay(const QString& path) override;
    void PreviewDeleteFiles(const QString& path) override;
    void JobClose() override;

    // Starts printing template text (not a file) into `sink`: the designer's live preview.
    int StartWithText(const QString& text, int projectType, PageSink& sink);
    int pagesPrinted() const { return pagesPrinted_; }
    // Why the last start failed, for the designer and the error message.
    QString lastProblem() const override { return problem_; }

private:
    int Load(int projectType, const QString& path);
    int Begin(int projectType, const QString& text, PageSink& sink);

    ReportUi& ui_;
    ReportTemplate template_;
    QList<ReportUi::Value> variables_;
    QList<ReportUi::Value> fields_;
    QHash<QString, QImage> pictures_;
    QString text_;
    QString problem_;
    std::unique_ptr<PageSink> ownSink_;
    std::unique_ptr<ReportComposer> composer_;
    QString previewPath_;
    QPagedPaintDevice* printer_ = nullptr;
    int pagesPrinted_ = 0;
    bool loaded_ = false;
};
