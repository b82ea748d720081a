/*
 * Answers the report engine's questions with Qt dialogs and provides the two windows behind them:
 * a paged preview and a template designer. QtReportUi opens the printer dialog, the template file
 * dialog, a ReportPreviewDialog on the engine's preview file, or a ReportDesigner. The preview
 * dialog owns the PreviewFile and passes a raw pointer to its ReportPageView, which reads one
 * page's content at a time and paints it scaled; printing and PDF export paint the same file in
 * full. The designer runs its editor text through a TemplateReportJob with a silent UI into a
 * page-collecting sink, a moment after each edit, and shows the collected pages in a Qt print
 * preview.
 */
#include "views/report_windows.h"

#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "platform/gui/input_prompts.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/report_template.h"
#include "views/action_icons.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {
// Pages go to the printer whole, from the page's corner (the layout keeps its own margins).
void FullPage(QPrinter& printer) {
    // The preview's print path, the engine's printer and the designer's printer all use A4 in
    // full-page mode with zero margins, so page coordinates start at the paper's corner.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

// Keeps the first pages of a designer preview.
class CollectingSink : public PageSink {
public:
    // The sink copies and keeps the first page's painter and stores no later painter, so every
    // kept page is painted with that first one.
    explicit CollectingSink(int limit) : limit_(limit) {}
    std::vector<PageContent> pages;
    std::unique_ptr<PagePainter> painter;
    bool page(const PagePainter& p, const PageContent& content) override {
        // Pages beyond the limit are refused with false and not kept; with kDesignerPages at 3,
        // the fourth call is the first one refused.
        if (static_cast<int>(pages.size()) >= limit_) return false;
        if (!painter) painter = std::make_unique<PagePainter>(p);
        pages.push_back(content);
        return true;
    }
    // Nothing is flushed here; the pages stay in memory until the designer takes them.
    bool finish() override { return true; }

private:
    int limit_;
};

// The engine of the designer's preview asks nothing.
class SilentUi : public ReportUi {
public:
    // Every question gets a refusal or a zero: no printer, no template, and preview and design do
    // nothing.
    QPagedPaintDevice* choosePrinter(const QString&) override { return nullptr; }
    std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
    int showPreview(const QString&) override { return 0; }
    int design(const DesignRequest&) override { return 0; }
};

// This is the limit on pages the designer's preview keeps, however long the rendered list grows.
constexpr int kDesignerPages = 3;
} // namespace

// ---------------------------------------------------------------- engine questions

QtReportUi::QtReportUi(QWidget* parent, const TMessungInfo* measurement)
    : parent_(parent), measurement_(measurement) {}

QtReportUi::~QtReportUi() = default;

QPagedPaintDevice* QtReportUi::choosePrinter(const QString& title) {
    // The printer lives in printer_ so that the returned device outlives this call; each call
    // replaces the previous printer.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FullPage(*printer_);
    // A PDF printed from here gets the measurement's title, and the print queue shows it.
    if (measurement_) printer_->setDocName(measurement_->Title);
    QPrintDialog dialog(printer_.get(), parent_);
    // The job names the dialog in German; the preview's own print dialog has its translation.
    dialog.setWindowTitle(QCoreApplication::translate("ReportPreviewDialog", qPrintable(title)));
    // A cancelled dialog yields null instead of the printer.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer_.get();
}

std::optional<QString> QtReportUi::chooseTemplate(int projectType, const QString& current) {
    // The filter follows the project type: list projects offer .lst, and every other type offers
    // .crd.
    const QString filter =
        projectType == ReportJob::kListProject
            ? ReportPreviewDialog::tr("Listenvorlage (*.lst);;Alle Dateien (*)")
            : ReportPreviewDialog::tr("Formularvorlage (*.crd);;Alle Dateien (*)");
    const auto choice =
        dialogs().openFile(ReportPreviewDialog::tr("Druckvorlage auswählen"), filter,
                           QFileInfo(current).absolutePath(), QFileInfo(current).fileName());
    if (!choice || choice->path.isEmpty()) return std::nullopt;
    return choice->path;
}

int QtReportUi::showPreview(const QString& previewFile) {
    ReportPreviewDialog dialog(previewFile, parent_,
                               measurement_ ? measurement_->Title : QString());
    // The dialog is never shown when it has no pages, which includes a preview file that failed to
    // open, since the dialog then drops its file.
    if (dialog.pageCount() == 0) return -17; // no preview files
    dialog.exec();
    return 0;
}

int QtReportUi::design(const DesignRequest& request) {
    ReportDesigner designer(request, measurement_, parent_);
    // The designer runs modally, and 0 is returned whether or not the user saved.
    designer.exec();
    return 0;
}

// ---------------------------------------------------------------- preview

ReportPageView::ReportPageView(PreviewFile* file, QScrollArea* area) : file_(file), area_(area) {
    setObjectName(QStringLiteral("pvwPages"));
    area_->setWidget(this);
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The view becomes the scroll area's widget and watches the viewport's events, so a viewport
    // resize can refit the zoom in eventFilter.
    area_->viewport()->installEventFilter(this);
    setCurrentPage(1);
}

void ReportPageView::setCurrentPage(int page) {
    // The page number arrives 1-based and is stored 0-based, clamped to the pages there are. For 5
    // pages, setCurrentPage(9) gives page_ 4 and setCurrentPage(0) gives 0; with no pages it is 0.
    page_ = std::clamp(page - 1, 0, std::max(0, pageCount() - 1));
    // Only this page's content is read from the file, and it is empty when there is no file or no
    // page. Scrolling then returns to the top, and pageChanged lets the dialog refresh its label.
    content_ = file_ && pageCount() > 0 ? file_->page(page_) : PageContent{};
    area_->verticalScrollBar()->setValue(0);
    update();
    Q_EMIT pageChanged();
}

// Each step multiplies or divides the zoom by 1.25 and drops any fit mode, so later viewport
// resizes keep the chosen zoom.
void ReportPageView::zoomIn() {
    SetZoom(zoom_ * 1.25, Fit::None);
}

void ReportPageView::zoomOut() {
    SetZoom(zoom_ / 1.25, Fit::None);
}

void ReportPageView::fitToWidth() {
    // The fit mode is remembered so that eventFilter refits on every viewport resize.
    fit_ = Fit::Width;
    Refit();
}

void ReportPageView::fitInView() {
    fit_ = Fit::Page;
    Refit();
}

namespace {
constexpr int kPageMargin = 12; // grey around the page
} // namespace

void ReportPageView::SetZoom(double zoom, Fit fit) {
    fit_ = fit;
    // The zoom stays between 0.1 and 8. The widget takes the page's size at this zoom plus a
    // margin on each side, and the scroll area scrolls over it. At zoom 1.5, a page 600 wide and
    // 800 high gives 924 by 1224.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    // Without a file, the A4 layout size stands for the page.
    const QSizeF page = file_ ? file_->painter().pageSize() : A4LayoutSize();
    setFixedSize(qCeil(page.width() * zoom_) + 2 * kPageMargin,
                 qCeil(page.height() * zoom_) + 2 * kPageMargin);
    update();
}

void ReportPageView::Refit() {
    const QSizeF page = file_ ? file_->painter().pageSize() : A4LayoutSize();
    // The room is the viewport minus both margins and minus a vertical scroll bar's width, which
    // is reserved whether or not a bar is showing.
    const QSize room = area_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin) -
                       QSize(area_->verticalScrollBar()->sizeHint().width(), 0);
    const double byWidth = room.width() / page.width();
    const double byHeight = room.height() / page.height();
    // Fitting to width uses the width ratio alone, while the whole-page fit takes the smaller
    // ratio so that both sides fit. With Fit::None, nothing changes.
    if (fit_ == Fit::Width) SetZoom(byWidth, Fit::Width);
    if (fit_ == Fit::Page) SetZoom(std::min(byWidth, byHeight), Fit::Page);
}

bool ReportPageView::eventFilter(QObject* watched, QEvent* event) {
    // Only viewport resizes made while a fit mode is active lead to a refit.
    if (watched == area_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None)
        Refit();
    // The event is passed on rather than consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ReportPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x9a, 0x9a, 0xa0));
    // Without a file or pages, only the grey background is painted.
    if (!file_ || pageCount() == 0) return;
    const QSizeF page = file_->painter().pageSize() * zoom_;
    const QRectF sheet(kPageMargin, kPageMargin, page.width(), page.height());
    // A darker copy of the sheet, offset 3 pixels, is painted first and serves as the shadow under
    // the white page.
    p.fillRect(sheet.translated(3, 3), QColor(0x60, 0x60, 0x66));
    p.fillRect(sheet, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter moves to the sheet's corner and is scaled by the zoom, so the page painter draws
    // in unscaled page units.
    p.translate(sheet.topLeft());
    p.scale(zoom_, zoom_);
    file_->painter().paint(p, content_);
}

ReportPreviewDialog::ReportPreviewDialog(const QString& previewFile, QWidget* parent,
                                         const QString& documentTitle)
    : QDialog(parent), file_(std::make_unique<PreviewFile>()), documentTitle_(documentTitle) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(tr("Druckvorschau"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1020, 1000);
    // A preview file that fails to open is dropped, so file_ is null. The view then has no pages,
    // and printing and PDF export do nothing.
    if (!file_->open(previewFile)) file_.reset();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbarPreview"));
    layout->addWidget(bar);
    auto* area = new QScrollArea(this);
    area->setBackgroundRole(QPalette::Dark);
    layout->addWidget(area, 1);
    view_ = new ReportPageView(file_.get(), area);

    auto* pageLabel = new QLabel(this);
    pageLabel->setObjectName(QStringLiteral("lblPage"));
    // The label is refreshed on every page change, and once here for the first page.
    auto showPage = [this, pageLabel] {
        pageLabel->setText(
            tr("  Seite %1 von %2  ").arg(view_->currentPage()).arg(view_->pageCount()));
    };
    connect(view_, &ReportPageView::pageChanged, this, showPage);
    showPage();

    // The helper adds a tool bar action with a standard icon, uses the text as its tooltip,
    // connects it, and returns it so the caller can set a shortcut or name.
    auto add = [this, bar](const QString& text, QStyle::StandardPixmap icon, auto&& run) {
        QAction* a = bar->addAction(style()->standardIcon(icon), text);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    add(tr("Erste Seite"), QStyle::SP_MediaSkipBackward, [this] {
        view_->setCurrentPage(1);
    })->setShortcut(QKeySequence(Qt::Key_Home));
    add(tr("Vorige Seite"), QStyle::SP_MediaSeekBackward, [this] {
        view_->setCurrentPage(view_->currentPage() - 1);
    })->setShortcut(QKeySequence(Qt::Key_PageUp));
    bar->addWidget(pageLabel);
    add(tr("Nächste Seite"), QStyle::SP_MediaSeekForward, [this] {
        view_->setCurrentPage(view_->currentPage() + 1);
    })->setShortcut(QKeySequence(Qt::Key_PageDown));
    add(tr("Letzte Seite"), QStyle::SP_MediaSkipForward, [this] {
        view_->setCurrentPage(view_->pageCount());
    })->setShortcut(QKeySequence(Qt::Key_End));
    bar->addSeparator();
    bar->addAction(tr("Vergrößern"), view_, [this] { view_->zoomIn(); })
        ->setShortcut(QKeySequence::ZoomIn);
    bar->addAction(tr("Verkleinern"), view_, [this] { view_->zoomOut(); })
        ->setShortcut(QKeySequence::ZoomOut);
    bar->addAction(tr("Seitenbreite"), view_, [this] { view_->fitToWidth(); });
    bar->addAction(tr("Ganze Seite"), view_, [this] { view_->fitInView(); });
    bar->addSeparator();
    // The actions that leave the preview say what they do.
    auto withText = [bar](QAction* a, const char* name) {
        a->setObjectName(QString::fromLatin1(name));
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    QAction* print = add(tr("Drucken..."), QStyle::SP_DialogApplyButton, [this] { PrintAsked(); });
    print->setIcon(ActionIcon(6));
    withText(print, "actPreviewPrint");
    withText(
        add(tr("Drucken als PDF..."), QStyle::SP_DialogSaveButton, [this] { SaveAsPdfAsked(); }),
        "actPreviewPdf");
    bar->addSeparator();
    withText(add(tr("Schließen"), QStyle::SP_DialogCloseButton, [this] { accept(); }),
             "actPreviewClose");
    // The dialog starts in width fit, so later viewport resizes keep the page as wide as the view.
    view_->fitToWidth();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

int ReportPreviewDialog::pageCount() const {
    return file_ ? file_->pageCount() : 0;
}

bool ReportPreviewDialog::SaveAsPdf(const QString& path) {
    // Without an open preview file, nothing is written and false is returned.
    if (!file_) return false;
    // QSaveFile replaces the target only on commit, so a failed paint leaves any existing file
    // untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    {
        // The writer lives in its own block, so it is destroyed before commit is called.
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The output is A4 with no margins at 300 dpi, so the layout is drawn from the paper
        // corner just as for printing.
        pdf.setResolution(300);
        // The document's title, not the window's: a PDF reader lists it.
        pdf.setTitle(documentTitle_);
        if (!file_->paintAll(pdf)) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

void ReportPreviewDialog::SaveAsPdfAsked() {
    const auto choice =
        dialogs().saveFile(tr("Drucken als PDF"), tr("PDF-Datei (*.pdf)"), QString(), QString(), 0);
    if (!choice || choice->path.isEmpty()) return;
    QString path = choice->path;
    // A name not ending in .pdf, in any case, gets the suffix: report becomes report.pdf, while
    // Report.PDF stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (!SaveAsPdf(path))
        dialogs().error(tr("Die Datei \"%1\" kann nicht geschrieben werden.").arg(path));
}

void ReportPreviewDialog::PrintAsked() {
    QPrinter printer(QPrinter::HighResolution);
    FullPage(printer);
    printer.setDocName(documentTitle_);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Druck-Konfiguration"));
    // Pages are painted only when the dialog is accepted and a preview file is open.
    if (dialog.exec() == QDialog::Accepted && file_) file_->paintAll(printer);
}

// ---------------------------------------------------------------- designer

ReportDesigner::ReportDesigner(const ReportUi::DesignRequest& request,
                               const TMessungInfo* measurement, QWidget* parent)
    : QDialog(parent), request_(request), measurement_(measurement),
      printer_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(tr("Druckformular-Designer - %1").arg(QFileInfo(request.path).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1300, 900);
    // The designer's preview paints into a screen-resolution printer set to A4 full page.
    FullPage(*printer_);

    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    edtTemplate = new QPlainTextEdit(left);
    edtTemplate->setObjectName(QStringLiteral("edtTemplate"));
    edtTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edtTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    leftLayout->addWidget(edtTemplate, 1);
    lblProblem = new QLabel(left);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    leftLayout->addWidget(lblProblem);
    preview_ = new QPrintPreviewWidget(printer_.get(), split);
    preview_->setObjectName(QStringLiteral("pvwDesign"));
    split->addWidget(left);
    split->addWidget(preview_);
    split->setSizes({650, 650});
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(tr("Felder: {{Messung_Titel}}, {{Kanal_1_Name}}, {{#Kanal_1_Aktiv}}..."
                               "{{/Kanal_1_Aktiv}}, {{#Sekunden}}{{Daten_Zeit}}{{/Sekunden}}, "
                               "{{#Grad}}{{Daten_Wert_Kanal1}}{{/Grad}}, {{{Graph_Legende}}}, "
                               "<img src=\"{{Graph_Bitmap}}\">, {{Seite}}"),
                            this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    buttons->addWidget(hint, 1);
    auto* save = new QPushButton(tr("&Speichern"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto* saveAs = new QPushButton(tr("Speichern &unter..."), this);
    saveAs->setObjectName(QStringLiteral("btnSaveAs"));
    auto* close = new QPushButton(tr("S&chließen"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(save);
    buttons->addWidget(saveAs);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(close, &QPushButton::clicked, this, &ReportDesigner::reject);

    // On each preview request, the pages kept by the last successful Render are painted through a
    // DeviceSink with the kept painter. Before any render, nothing is painted.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (!painter_) return;
        DeviceSink sink(*printer);
        for (const PageContent& page : pages_)
            sink.page(*painter_, page);
        sink.finish();
    });
    renderTimer_ = new QTimer(this);
    renderTimer_->setSingleShot(true);
    renderTimer_->setInterval(400);
    connect(renderTimer_, &QTimer::timeout, this, &ReportDesigner::Render);
    // Each text change restarts the single-shot 400 ms timer, so Render runs 400 ms after the last
    // edit instead of on every key.
    connect(edtTemplate, &QPlainTextEdit::textChanged, renderTimer_, qOverload<>(&QTimer::start));

    QFile file(request.path);
    // An unreadable template shows the error and leaves saved_ empty; the editor then starts
    // empty, and the first render still runs.
    if (file.open(QIODevice::ReadOnly)) {
        saved_ = QString::fromUtf8(file.readAll());
    } else {
        lblProblem->setText(tr("Die Vorlage \"%1\" kann nicht gelesen werden: %2")
                                .arg(request.path, file.errorString()));
    }
    edtTemplate->setPlainText(saved_);
    Render();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::Render() {
    // Stopping the timer keeps a direct call from being followed by a second render from a pending
    // edit.
    renderTimer_->stop();
    SilentUi silent;
    TemplateReportJob job(silent);
    // Each render builds a fresh job, defining variables first, then fields, and then starting it
    // on the editor's text.
    job.DefineVariableStart();
    for (const ReportUi::Value& v : request_.variables) {
        // Drawing-handle variables carry the request's picture stored under the variable's name
        // instead of text.
        if (v.type == ReportJob::kDrawingHandle)
            job.DefineVariableExtHandle(v.name, request_.pictures.value(v.name), v.type);
        else
            job.DefineVariableExt(v.name, v.text, v.type);
    }
    job.DefineFieldStart();
    for (const ReportUi::Value& v : request_.fields)
        job.DefineFieldExt(v.name, v.text, v.type);

    // The sink keeps at most kDesignerPages pages for the preview.
    CollectingSink sink(kDesignerPages);
    const int started = job.StartWithText(edtTemplate->toPlainText(), request_.projectType, sink);
    // When the start fails, the engine's problem text is shown, and pages_ and painter_ keep the
    // previous render.
    if (started != 0) {
        lblProblem->setText(job.lastProblem());
        return; // the last good preview stays
    }
    // A mistyped name prints as nothing: say which names no variable or field has.
    QStringList unknown = ReportTemplate::tagNames(edtTemplate->toPlainText());
    const auto known = [this](const QString& name) {
        const auto named = [&name](const ReportUi::Value& v) { return v.name == name; };
        return ReportTemplate::builtInNames().contains(name) ||
               std::any_of(request_.variables.begin(), request_.variables.end(), named) ||
               std::any_of(request_.fields.begin(), request_.fields.end(), named);
    };
    // Every tag name that is built in, or that matches a variable or field name, is removed;
    // whatever remains is reported.
    unknown.erase(std::remove_if(unknown.begin(), unknown.end(), known), unknown.end());
    if (unknown.isEmpty())
        lblProblem->clear();
    else
        lblProblem->setText(
            tr("Unbekannte Felder, sie bleiben leer: %1").arg(unknown.join(QStringLiteral(", "))));
    // List projects then print their rows: one set of row fields per measurement row, or a single
    // pass without row fields when there is no measurement or it has no rows.
    if (job.Print() == 0 && request_.projectType == ReportJob::kListProject) {
        const bool haveRows = measurement_ && measurement_->RowCount() > 0;
        const int rows = haveRows ? measurement_->RowCount() : 1;
        for (int r = 0; r < rows;) {
            if (haveRows) DefineRowFields(job, *measurement_, r);
            // On kWrapPage, r does not advance, so the same row is tried again after the page is
            // printed.
            if (job.PrintFields() == ReportJob::kWrapPage) {
                if (job.Print() != 0) break; // enough pages for a preview
                continue;
            }
            ++r;
        }
    }
    job.PrintEnd(0);
    // The previous preview is replaced only here, after a render whose start succeeded.
    pages_ = std::move(sink.pages);
    painter_ = std::move(sink.painter);
    preview_->updatePreview();
}

bool ReportDesigner::Save() {
    const QString target = ReportTemplateSavePath(request_.path);
    // When the save path differs from the template's own path, the user is told that this copy now
    // takes the template's place.
    const bool copied = target != request_.path;
    if (!WriteTo(target)) return false;
    if (copied)
        dialogs().info(tr("Die installierte Vorlage bleibt unverändert. Ihre Änderungen stehen "
                          "in \"%1\"; diese Vorlage wird ab jetzt an ihrer Stelle verwendet.")
                           .arg(QDir::toNativeSeparators(target)));
    return true;
}

bool ReportDesigner::SaveAs() {
    const bool list = request_.projectType == ReportJob::kListProject;
    const QString filter = list ? tr("Listenvorlage (*.lst);;Alle Dateien (*)")
                                : tr("Formularvorlage (*.crd);;Alle Dateien (*)");
    const QString proposed = ReportTemplateSavePath(request_.path);
    const auto choice =
        dialogs().saveFile(tr("Vorlage speichern unter"), filter,
                           QFileInfo(proposed).absolutePath(), QFileInfo(proposed).fileName(), 0);
    if (!choice || choice->path.isEmpty()) return false;
    QString target = choice->path;
    // A suffix is added only when the name has none: form becomes form.crd for a form project,
    // while notes.txt stays as typed.
    if (QFileInfo(target).suffix().isEmpty())
        target += list ? QLatin1String(".lst") : QLatin1String(".crd");
    return WriteTo(target);
}

bool ReportDesigner::WriteTo(const QString& target) {
    // The target's folder is created first, so a target inside a folder that does not exist yet
    // can still be written.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    const QByteArray bytes = edtTemplate->toPlainText().toUtf8();
    // A failed open, a short write or a failed commit shows the error and leaves saved_, the path
    // and the title unchanged.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        dialogs().error(tr("Die Vorlage \"%1\" kann nicht gespeichert werden: %2")
                            .arg(target, out.errorString()));
        return false;
    }
    // saved_ holds the text last written, and reject() compares the editor against it.
    saved_ = edtTemplate->toPlainText();
    // From now on the designer works on the file just written.
    request_.path = target;
    setWindowTitle(tr("Druckformular-Designer - %1").arg(QFileInfo(target).fileName()));
    return true;
}

void ReportDesigner::reject() {
    // Closing with unsaved changes asks first; the dialog stays open when ConfirmDiscardChanges
    // returns true.
    if (edtTemplate->toPlainText() != saved_ && ConfirmDiscardChanges()) return;
    QDialog::reject();
}
