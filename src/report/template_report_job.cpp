/*
 * Turns templates into paged reports. ReportComposer renders the header, first, footer, table head
 * and row parts from a ReportTemplate, measures them with a PagePainter and hands each full page
 * to a PageSink. A DeviceSink paints pages straight onto a printer or PDF device. PreviewWriter
 * instead stores them in a temporary file, which PreviewFile later reads back by page offset and
 * can paint again. TemplateReportJob drives this through the ReportJob calls: a template is loaded
 * or parsed, a sink and composer are made, Print starts pages, PrintFields places records, and
 * PrintEnd finishes and frees both, the composer before the sink it refers to.
 */
#include "report/template_report_job.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryFile>

namespace {
// Gives these free functions tr() with the ReportEngine translation context, since they belong to
// no QObject.
struct EngineTexts {
    Q_DECLARE_TR_FUNCTIONS(ReportEngine)
};

// The engine's error codes (their names: ReportErrorName).
constexpr int kNotYetPrinting = -7;
constexpr int kUserAborted = -99;
constexpr int kNoPreviewFiles = -17;
constexpr int kConfigNotFound = -22;
constexpr int kConfigBadFile = -24;
constexpr int kCannotCreateTempFile = -46;

constexpr quint32 kPreviewMagic = 0x5a505631; // "ZPV1"
// Distinct row shapes whose heights are remembered; more only happen with odd templates.
constexpr int kRowHeightCache = 4096;

// Builds the key under which rows share a remembered height: every digit becomes '0', so
// "<td>12.5</td>" and "<td>98.1</td>" both give "<td>00.0</td>". This rests on the rule that a
// row's digits change its height no more than its shape does.
QString DigitsAsZero(const QString& html) {
    QString key = html;
    for (QChar& c : key)
        if (c.isDigit()) c = QLatin1Char('0');
    return key;
}

// Writes the pages of a preview into a file beside the other temporary files.
class PreviewWriter : public PageSink {
public:
    // The file is kept after the writer is destroyed at PrintEnd, so PreviewDisplay can still show
    // it by its path and PreviewDeleteFiles or JobClose can remove it.
    bool open() {
        file_.setFileTemplate(QDir::tempPath() + QStringLiteral("/zolt-preview-XXXXXX.zpv"));
        file_.setAutoRemove(false);
        return file_.open();
    }
    QString path() const { return file_.fileName(); }
    // The header needs the painter, which only arrives with a page, so it is written just before
    // the first page. A report that sends no page leaves the file without a header, and
    // PreviewFile::open then refuses it.
    bool page(const PagePainter& painter, const PageContent& content) override {
        if (!headerWritten_) {
            if (!PreviewFile::writeHeader(file_, painter)) return false;
            headerWritten_ = true;
        }
        return PreviewFile::writePage(file_, content);
    }
    // Close flushes the buffered data, so a write error from that flush is only seen by checking
    // error() afterwards.
    bool finish() override {
        file_.close();
        return file_.error() == QFileDevice::NoError;
    }

private:
    QTemporaryFile file_;
    bool headerWritten_ = false;
};
} // namespace

// ---------------------------------------------------------------- device sink

DeviceSink::DeviceSink(QPagedPaintDevice& device) : device_(device) {}
// Ends a painter that is still active, for example when finish was never called, so the device is
// not left in the middle of a document.
DeviceSink::~DeviceSink() {
    if (painter_ && painter_->isActive()) painter_->end();
}

// Points are 1/72 inch, so a 595-point width is about 8.26 inches, which is then multiplied by
// kLayoutDpi to give layout units.
QSizeF DeviceSink::pageSize() const {
    const QRectF points = device_.pageLayout().fullRectPoints();
    return points.size() / 72.0 * kLayoutDpi;
}

// The first page begins the painter, which opens the device's first page itself; every later page
// asks the device for a new page. Returns false when either step fails.
bool DeviceSink::page(const PagePainter& painter, const PageContent& content) {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&device_)) return false;
    } else if (!device_.newPage()) {
        return false;
    }
    // Layout units onto the device, with the page's corner where the device's paint area
    // is not.
    const QPageLayout layout = device_.pageLayout();
    const int dpi = device_.logicalDpiX();
    // This is the offset in device pixels from the full page's corner to the paint area's corner.
    // The painter's origin lies on the paint area, so translating back by this offset puts the
    // layout origin on the page corner.
    const QPoint offset =
        layout.paintRectPixels(dpi).topLeft() - layout.fullRectPixels(dpi).topLeft();
    // save and restore keep one page's translate and scale from adding up onto the next page.
    painter_->save();
    painter_->translate(-offset);
    // The translation comes before the scaling, so the offset stays in device pixels while the
    // content is drawn in layout units.
    painter_->scale(device_.logicalDpiX() / kLayoutDpi, device_.logicalDpiY() / kLayoutDpi);
    painter.paint(*painter_, content);
    painter_->restore();
    return true;
}

// Also returns false when no page was ever painted, because there is then no painter to end.
bool DeviceSink::finish() {
    return painter_ && painter_->end();
}

// ---------------------------------------------------------------- preview file

bool PreviewFile::writeHeader(QIODevice& file, const PagePainter& painter) {
    // The header holds the magic value, the page size, the style sheet, the picture count as
    // qint32, and then each picture's name and image. open reads them back in exactly this order.
    QDataStream out(&file);
    out << kPreviewMagic << painter.pageSize() << painter.styleSheet()
        << static_cast<qint32>(painter.pictures().size());
    for (auto it = painter.pictures().begin(); it != painter.pictures().end(); ++it)
        out << it.key() << it.value();
    return out.status() == QDataStream::Ok;
}

bool PreviewFile::writePage(QIODevice& file, const PageContent& content) {
    QDataStream out(&file);
    // Writes the four parts of a page in the same order that open and page read them.
    out << content.header << content.first << content.table << content.footer;
    return out.status() == QDataStream::Ok;
}

// Reads the header, then walks every page once only to note where it starts, so page() can later
// seek to one page without holding the others in memory. A page whose read fails, such as a
// truncated last one, is not counted and ends the walk. A file with zero pages still opens.
bool PreviewFile::open(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return false;
    QDataStream in(file.get());
    quint32 magic = 0;
    QSizeF size;
    QString style;
    qint32 count = 0;
    in >> magic >> size >> style >> count;
    if (magic != kPreviewMagic || in.status() != QDataStream::Ok || count < 0) return false;
    QHash<QString, QImage> pictures;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QImage image;
        in >> name >> image;
        pictures.insert(name, image);
    }
    offsets_.clear();
    while (in.status() == QDataStream::Ok && !file->atEnd()) {
        const qint64 at = file->pos();
        PageContent skipped;
        in >> skipped.header >> skipped.first >> skipped.table >> skipped.footer;
        if (in.status() == QDataStream::Ok) offsets_.push_back(at);
    }
    painter_ = std::make_unique<PagePainter>(style, pictures, size);
    file_ = std::move(file);
    return true;
}

PageContent PreviewFile::page(int index) {
    PageContent content;
    // An index out of range, or a failed seek, gives an empty page rather than an error.
    if (index < 0 || index >= pageCount() || !file_->seek(offsets_[index])) return content;
    QDataStream in(file_.get());
    in >> content.header >> content.first >> content.table >> content.footer;
    return content;
}

// Reads pages from the file one at a time and paints them in order. The first failing page returns
// false without finishing the sink, and the sink's destructor then ends the painter.
bool PreviewFile::paintAll(QPagedPaintDevice& device) {
    DeviceSink sink(device);
    for (int i = 0; i < pageCount(); ++i)
        if (!sink.page(*painter_, page(i))) return false;
    return sink.finish();
}

// ---------------------------------------------------------------- composer

ReportComposer::ReportComposer(ReportTemplate& tmpl, PageSink& sink)
    : tmpl_(tmpl), sink_(sink), painter_(tmpl.styleSheet(), tmpl.pictures(), sink.pageSize()) {}

ReportComposer::~ReportComposer() = default;

// Sends the page that is still open first, so starting a page also ends the previous one. It then
// renders the parts for the new page number, with only page 1 getting the First part. available_
// is the content height left after the header, first part and footer, e.g. 1000 − 80 − 120 − 50 =
// 750.
bool ReportComposer::startPage() {
    if (open_ && !flushPage()) return false;
    ++page_;
    current_ = PageContent{};
    current_.header = tmpl_.render(ReportTemplate::Part::Header, page_);
    if (page_ == 1) current_.first = tmpl_.render(ReportTemplate::Part::First, page_);
    current_.footer = tmpl_.render(ReportTemplate::Part::Footer, page_);
    rows_.clear();
    used_ = 0;
    available_ = painter_.contentHeight() - painter_.heightOf(current_.header) -
                 painter_.heightOf(current_.first) - painter_.heightOf(current_.footer);
    if (tmpl_.hasRows()) {
        const QString head = tmpl_.render(ReportTemplate::Part::TableHead, page_);
        // The table head is measured with only a closing tag, and only once for each distinct
        // rendered head. Remembered row heights are relative to that head, so they are dropped
        // whenever it changes.
        if (head != tableHead_ || tableHeadHeight_ == 0) {
            tableHead_ = head;
            tableHeadHeight_ = painter_.heightOf(tableHead_ + QStringLiteral("</table>"));
            rowHeights_.clear();
        }
    }
    open_ = true;
    return true;
}

// A row's height is what it adds to the table head: with the head alone at 30 and head plus row at
// 48, the row counts as 18. The whole cache is dropped once it holds kRowHeightCache shapes.
double ReportComposer::rowHeight(const QString& rowHtml) {
    const QString key = DigitsAsZero(rowHtml);
    if (const auto it = rowHeights_.constFind(key); it != rowHeights_.constEnd()) return *it;
    if (rowHeights_.size() >= kRowHeightCache) rowHeights_.clear();
    const double h =
        painter_.heightOf(tableHead_ + rowHtml + QStringLiteral("</table>")) - tableHeadHeight_;
    rowHeights_.insert(key, h);
    return h;
}

// Renders the current record with the page's number. The row fits when the head, the rows already
// placed and this row stay within available_; for example 30 + 650 + 25 = 705 against 700 is
// refused, and the caller then starts a new page and places the record again.
bool ReportComposer::placeRow() {
    if (!open_) startPage();
    const QString html = tmpl_.render(ReportTemplate::Part::Row, page_);
    const double h = rowHeight(html);
    // A record taller than an empty page would never fit: it goes on one of its own.
    const bool alone = rows_.isEmpty() && current_.first.trimmed().isEmpty();
    if (!alone && tableHeadHeight_ + used_ + h > available_) return false;
    rows_.append(html);
    used_ += h;
    return true;
}

// open_ is cleared first, so the page counts as closed even when sending it fails. The rows are
// joined into one table with the head and a closing tag, and a page without rows keeps its table
// empty. failed_ stays set: after one sink failure, no later page is sent.
bool ReportComposer::flushPage() {
    open_ = false;
    if (!rows_.isEmpty())
        current_.table = tableHead_ + rows_.join(QString()) + QStringLiteral("</table>");
    rows_.clear();
    if (failed_) return false;
    if (!sink_.page(painter_, current_)) failed_ = true;
    return !failed_;
}

// The sink is finished even after a failure, so its device or file gets closed; the result is
// false when either the sink or an earlier page failed.
bool ReportComposer::finish() {
    if (open_) flushPage();
    const bool finished = sink_.finish();
    return finished && !failed_;
}

// ---------------------------------------------------------------- job

TemplateReportJob::TemplateReportJob(ReportUi& ui) : ui_(ui) {}
// JobClose frees the composer and sink and removes any preview file not yet deleted.
TemplateReportJob::~TemplateReportJob() {
    JobClose();
}

// Always succeeds; the language argument is ignored.
int TemplateReportJob::JobOpen(int) {
    return 1;
}

// Neither matters here: the engine checks nothing it could refuse, and its preview offers
// no sending.
void TemplateReportJob::SetOption(int, int) {}
void TemplateReportJob::ViewerProhibitAction(int) {}

void TemplateReportJob::DefineVariableStart() {
    variables_.clear();
    pictures_.clear();
}

// A picture variable is listed with empty text for the designer, and the template receives the
// picture by name.
void TemplateReportJob::DefineVariableExtHandle(const QString& name, const QImage& picture,
                                                quint32 type) {
    pictures_.insert(name, picture);
    variables_.append({name, QString(), type});
    template_.setPicture(name, picture);
}

void TemplateReportJob::DefineVariableExt(const QString& name, const QString& value, quint32 type) {
    variables_.append({name, value, type});
    template_.setValue(name, value, type);
}

void TemplateReportJob::DefineFieldStart() {
    fields_.clear();
}

void TemplateReportJob::DefineFieldExt(const QString& name, const QString& value, quint32 type) {
    // While printing, a field is only redefined: the list keeps the designer's sample set.
    if (!composer_) fields_.append({name, value, type});
    template_.setValue(name, value, type);
}

// The designer gets the variables, fields and pictures defined since the last DefineVariableStart
// and DefineFieldStart calls.
int TemplateReportJob::DefineLayout(const QString& title, int projectType, const QString& path) {
    return ui_.design({title, projectType, path, variables_, fields_, pictures_});
}

// Reads the file as UTF-8 and parses it; parse returns empty text on success and the problem
// otherwise. A list project also needs the table head and row parts. Any problem is wrapped with
// the path and kept for lastProblem. loaded_ is set only on success, and PrintOptionsDialog needs
// it before it builds a composer.
int TemplateReportJob::Load(int projectType, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = EngineTexts::tr("Die Vorlage \"%1\" kann nicht gelesen werden: %2")
                       .arg(path, file.errorString());
        return kConfigNotFound;
    }
    text_ = QString::fromUtf8(file.readAll());
    problem_ = template_.parse(text_);
    if (problem_.isEmpty() && projectType == kListProject && !template_.hasRows())
        problem_ =
            EngineTexts::tr("Eine Listenvorlage braucht die Teile \"tablehead\" und \"row\".");
    if (!problem_.isEmpty()) {
        problem_ = EngineTexts::tr("Die Vorlage \"%1\" ist fehlerhaft: %2").arg(path, problem_);
        return kConfigBadFile;
    }
    loaded_ = true;
    return 0;
}

// Works like Load but on text: the message carries no path and loaded_ is not set. The caller's
// sink must outlive the composer.
int TemplateReportJob::Begin(int projectType, const QString& text, PageSink& sink) {
    problem_ = template_.parse(text);
    if (!problem_.isEmpty()) return kConfigBadFile;
    if (projectType == kListProject && !template_.hasRows()) {
        problem_ =
            EngineTexts::tr("Eine Listenvorlage braucht die Teile \"tablehead\" und \"row\".");
        return kConfigBadFile;
    }
    composer_ = std::make_unique<ReportComposer>(template_, sink);
    return 0;
}

int TemplateReportJob::StartWithText(const QString& text, int projectType, PageSink& sink) {
    return Begin(projectType, text, sink);
}

int TemplateReportJob::PrintWithBoxStart(int projectType, const QString& path, int, int,
                                         const QString&) {
    return Load(projectType, path);
}

// The chosen printer is only pointed to, not owned. Without a loaded template, only the printer is
// kept and no composer is made, so Print answers kNotYetPrinting.
int TemplateReportJob::PrintOptionsDialog(const QString& title) {
    printer_ = ui_.choosePrinter(title);
    if (!printer_) return kUserAborted;
    if (loaded_) {
        ownSink_ = std::make_unique<DeviceSink>(*printer_);
        composer_ = std::make_unique<ReportComposer>(template_, *ownSink_);
    }
    return 0;
}

int TemplateReportJob::SelectFileDlgTitleEx(const QString&, int projectType, QString& path) {
    const auto chosen = ui_.chooseTemplate(projectType, path);
    if (!chosen) return kUserAborted;
    path = *chosen;
    return 0;
}

// Unlike PrintWithBoxStart, this prints into a new temporary preview file, whose path is kept for
// PreviewDisplay.
int TemplateReportJob::PrintStart(int projectType, const QString& path, int) {
    if (const int loaded = Load(projectType, path); loaded != 0) return loaded;
    auto writer = std::make_unique<PreviewWriter>();
    if (!writer->open()) return kCannotCreateTempFile;
    previewPath_ = writer->path();
    ownSink_ = std::move(writer);
    composer_ = std::make_unique<ReportComposer>(template_, *ownSink_);
    return 0;
}

int TemplateReportJob::Print() {
    if (!composer_) return kNotYetPrinting;
    // A false from startPage means the sink failed, and it is reported with the temp-file code.
    return composer_->startPage() ? 0 : kCannotCreateTempFile;
}

// kWrapPage tells the caller that the record did not fit: the caller calls Print for a new page
// and then PrintFields again for the same record.
int TemplateReportJob::PrintFields() {
    if (!composer_) return kNotYetPrinting;
    return composer_->placeRow() ? 0 : kWrapPage;
}

// With no composer there is nothing to end, so it returns 0. Otherwise pagesPrinted_ is read
// before the composer is freed, and the composer is freed before the sink it refers to.
int TemplateReportJob::PrintEnd(int) {
    if (!composer_) return 0;
    const bool ok = composer_->finish();
    pagesPrinted_ = composer_->pages();
    composer_.reset();
    ownSink_.reset();
    return ok ? 0 : kCannotCreateTempFile;
}

// The preview must have been written by PrintStart and must still exist; the argument is ignored.
int TemplateReportJob::PreviewDisplay(const QString&) {
    if (previewPath_.isEmpty() || !QFile::exists(previewPath_)) return kNoPreviewFiles;
    return ui_.showPreview(previewPath_);
}

void TemplateReportJob::PreviewDeleteFiles(const QString&) {
    if (!previewPath_.isEmpty()) QFile::remove(previewPath_);
    previewPath_.clear();
}

// Uses the same order as PrintEnd, composer before sink. It also forgets the printer and the
// loaded template, so a later print needs Load again.
void TemplateReportJob::JobClose() {
    composer_.reset();
    ownSink_.reset();
    if (!previewPath_.isEmpty()) QFile::remove(previewPath_);
    previewPath_.clear();
    printer_ = nullptr;
    loaded_ = false;
}
