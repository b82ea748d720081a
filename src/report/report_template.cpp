/*
 * Holds an HTML report template split into named parts, renders each part with Mustache against
 * one shared set of values, and paints the rendered parts on pages. parse splits the text at
 * marker lines and compiles every part, and it replaces the current template only when all parts
 * succeed. setValue and setPicture fill the shared context; render sets the page number and fills
 * one part. PagePainter lays the parts out on a fixed-resolution device inside a page margin, with
 * the footer anchored at the bottom and the other blocks stacked from the top and clipped above
 * it.
 */
#include "report/report_template.h"

#include "report/report_job.h"
#include "report/rtf_html.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <array>
#include <optional>

namespace mstch = kainjow::mustache;

namespace {
struct ReportTemplateTexts {
    Q_DECLARE_TR_FUNCTIONS(ReportTemplate)
};

std::string Utf8(const QString& s) {
    return s.toStdString();
}

// The order of the sources and parts arrays: index 2 is "tablehead" and index 3 is "row", the pair
// that parse checks and hasRows reads.
constexpr std::array<const char*, 5> kPartNames = {"header", "first", "tablehead", "row", "footer"};

// The Mustache library's parse errors in the interface's language; positions count the
// characters of the part.
QString MustacheProblem(const std::string& english) {
    const QString text = QString::fromStdString(english);
    // Each pattern has to match a whole error text of the Mustache library; any other message is
    // passed on untranslated.
    static const QRegularExpression unclosedTag(QStringLiteral("^Unclosed tag at (\\d+)$"));
    static const QRegularExpression delimiter(
        QStringLiteral("^Invalid set delimiter tag at (\\d+)$"));
    static const QRegularExpression unopened(
        QStringLiteral("^Unopened section \"(.*)\" at (\\d+)$"));
    static const QRegularExpression unclosed(
        QStringLiteral("^Unclosed section \"(.*)\" at (\\d+)$"));
    if (const auto m = unclosedTag.match(text); m.hasMatch())
        return ReportTemplateTexts::tr("Das Feld bei Zeichen %1 wird nicht mit \"}}\" geschlossen.")
            .arg(m.captured(1));
    if (const auto m = delimiter.match(text); m.hasMatch())
        return ReportTemplateTexts::tr("Ungültige Angabe der Begrenzer bei Zeichen %1.")
            .arg(m.captured(1));
    if (const auto m = unopened.match(text); m.hasMatch())
        return ReportTemplateTexts::tr(
                   "Der Abschnitt \"%1\" wird bei Zeichen %2 geschlossen, aber nirgends geöffnet.")
            .arg(m.captured(1), m.captured(2));
    if (const auto m = unclosed.match(text); m.hasMatch())
        return ReportTemplateTexts::
            tr("Der Abschnitt \"%1\" bei Zeichen %2 wird nicht geschlossen (\"{{/%1}}\" fehlt).")
                .arg(m.captured(1), m.captured(2));
    return text;
}

// The number inside a rendered section, scaled for the reader. A section holding one plain
// tag, as rows do for every cell, reads the value straight from `context` instead of
// parsing its text again.
mstch::lambda2 Scaled(double divisor, int decimals, const mstch::data* context) {
    return mstch::lambda2{
        [divisor, decimals, context](const std::string& text, const mstch::renderer& render) {
            QString inner;
            const std::size_t open = text.find_first_not_of(" \t\r\n");
            const std::size_t close = text.find_last_not_of(" \t\r\n");
            // A single plain tag means: after trimming, the text starts with "{{", ends with "}}",
            // has at least one character between them, and contains no brace or sigil before the
            // closing braces.
            const bool oneTag = open != std::string::npos && text.compare(open, 2, "{{") == 0 &&
                                close >= open + 4 && text.compare(close - 1, 2, "}}") == 0 &&
                                text.find_first_of("{}#^/!&>=", open + 2) == close - 1;
            // The name is whatever lies between the braces, e.g. "{{Daten_Zeit}}" gives
            // Daten_Zeit. With spaces inside the braces the lookup finds nothing, and the text is
            // rendered instead.
            const mstch::data* value =
                oneTag ? context->get(text.substr(open + 2, close - open - 3)) : nullptr;
            if (value && value->is_string())
                inner = QString::fromStdString(value->string_value()).trimmed();
            else
                inner = QString::fromStdString(render(text)).trimmed();
            bool ok = false;
            const double number = inner.toDouble(&ok);
            // Text that is not a number is returned as it is, trimmed.
            if (!ok) return Utf8(inner);
            // Formatted in the interface locale with a fixed number of decimals and the locale's
            // decimal mark: Sekunden turns 1500 into 1.50, and Grad turns 235 into 23.5.
            return Utf8(QLocale().toString(number / divisor, 'f', decimals));
        }};
}
} // namespace

struct ReportTemplate::Impl {
    std::array<std::optional<mstch::mustache>, 5> parts;
    QString style;
    // Mutable because render, a const method, sets the page number in it before each rendering.
    mutable mstch::data context{mstch::data::type::object};
    QHash<QString, QImage> pictures;
};

// Both lambdas keep a pointer to the context. The context lives in the heap-held Impl, so moving a
// ReportTemplate moves only the owning pointer, and the address stays valid.
ReportTemplate::ReportTemplate() : d(std::make_unique<Impl>()) {
    d->context.set("Sekunden", Scaled(1000.0, 2, &d->context));
    d->context.set("Grad", Scaled(10.0, 1, &d->context));
}
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate&&) noexcept = default;
ReportTemplate& ReportTemplate::operator=(ReportTemplate&&) noexcept = default;

QString ReportTemplate::parse(const QString& text) {
    // A marker is a line holding only "<!--@name-->", with a lowercase name; spaces and tabs are
    // allowed around it.
    static const QRegularExpression marker(QStringLiteral("^[ \\t]*<!--@([a-z]+)-->[ \\t]*$"),
                                           QRegularExpression::MultilineOption);
    std::array<std::optional<QString>, 5> sources;
    std::optional<QString> style;
    QString current;
    qsizetype from = -1;
    // Stores the text from the last marker up to `end` under that marker's name and returns a
    // problem text, empty if there is none. Text before the first marker is dropped, because from
    // is still -1 at that point.
    auto close = [&](qsizetype end) -> QString {
        if (from < 0) return {};
        const QString body = text.mid(from, end - from);
        if (current == QLatin1String("style")) {
            style = body;
            return {};
        }
        for (std::size_t i = 0; i < kPartNames.size(); ++i)
            if (current == QLatin1String(kPartNames[i])) {
                if (sources[i])
                    return ReportTemplateTexts::tr("Der Teil \"%1\" steht zweimal in der Vorlage.")
                        .arg(current);
                sources[i] = body;
                return {};
            }
        return ReportTemplateTexts::tr("Unbekannter Teil \"%1\" in der Vorlage.").arg(current);
    };
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (QString problem = close(m.capturedStart()); !problem.isEmpty()) return problem;
        current = m.captured(1);
        // The +1 skips the line break that ends the marker line.
        from = m.capturedEnd() + 1;
    }
    if (QString problem = close(text.size()); !problem.isEmpty()) return problem;
    if (from < 0)
        return ReportTemplateTexts::tr(
            "Die Vorlage hat keine Teile (Zeilen \"<!--@header-->\" usw.).");
    // A table head needs rows and rows need a head; having neither is allowed.
    if (sources[2].has_value() != sources[3].has_value())
        return ReportTemplateTexts::tr("Die Teile \"tablehead\" und \"row\" gehören zusammen.");

    // Parts compile into a scratch Impl, and d changes only after all of them have compiled, so an
    // error leaves the previous parts and style in place.
    Impl parsed;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i]) continue;
        mstch::mustache tmpl(Utf8(*sources[i]));
        if (!tmpl.is_valid())
            return ReportTemplateTexts::tr("Teil \"%1\": %2")
                .arg(QLatin1String(kPartNames[i]), MustacheProblem(tmpl.error_message()));
        parsed.parts[i].emplace(std::move(tmpl));
    }
    d->parts = std::move(parsed.parts);
    d->style = style.value_or(QString());
    return {};
}

QStringList ReportTemplate::tagNames(const QString& text) {
    // Matches double and triple braces with an optional #, ^, / or & and optional spaces. A name
    // may not start with !, > or =, so comments, partials and delimiter changes are not listed.
    static const QRegularExpression tag(
        QStringLiteral("\\{\\{\\{?\\s*[#^/&]?\\s*([^{}\\s!>=][^{}\\s]*)\\s*\\}?\\}\\}"));
    QStringList names;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        // The implicit iterator "." is skipped, and each name is kept once, in the order it first
        // appears.
        if (name != QLatin1String(".") && !names.contains(name)) names << name;
    }
    return names;
}

QStringList ReportTemplate::builtInNames() {
    return {QStringLiteral("Seite"), QStringLiteral("Sekunden"), QStringLiteral("Grad")};
}

bool ReportTemplate::hasRows() const {
    return d->parts[3].has_value();
}

void ReportTemplate::setValue(const QString& name, const QString& text, quint32 type) {
    // For booleans, "0", " 0 " and blank text are false, and any other text is true.
    const std::string key = Utf8(name);
    // Sections test booleans and whether a text is there: an empty text is false and
    // renders as nothing, so "{{^Messung_Titel}}..." can stand in for a missing title.
    if (type == ReportJob::kBoolean)
        d->context.set(
            key, mstch::data(text.trimmed() != QLatin1String("0") && !text.trimmed().isEmpty()));
    else if (text.isEmpty())
        d->context.set(key, mstch::data(false));
    else if (type == ReportJob::kRtf)
        d->context.set(key, Utf8(RtfToHtml(text)));
    else
        d->context.set(key, Utf8(text));
}

void ReportTemplate::setPicture(const QString& name, const QImage& picture) {
    d->pictures.insert(name, picture);
    // The value is a URL made of a fixed scheme and the name. Prepare registers the image under
    // that same URL, so an img tag whose src is that URL shows the picture.
    d->context.set(Utf8(name), Utf8(QStringLiteral("zolt:") + name));
}

const QHash<QString, QImage>& ReportTemplate::pictures() const {
    return d->pictures;
}

QString ReportTemplate::render(Part part, int page) const {
    auto& tmpl = d->parts[static_cast<std::size_t>(part)];
    if (!tmpl) return {};
    // Seite is set just before rendering, so each call shows its own page number; a missing part
    // returns empty without setting it.
    d->context.set("Seite", std::to_string(page));
    return QString::fromStdString(tmpl->render(d->context));
}

QString ReportTemplate::styleSheet() const {
    return d->style;
}

// ---------------------------------------------------------------- painting

namespace {
constexpr double kMarginMm = 15.0;
constexpr double kGap = 8.0; // between the blocks of a page

double MmToLayout(double mm) {
    return mm / 25.4 * kLayoutDpi;
}

// Every document is laid out for one fixed device, so a page measures the same on the
// screen, the printer and in a PDF.
QPaintDevice* LayoutDevice() {
    // Built once and shared: a 1 × 1 image whose dots per metre equal kLayoutDpi. Layout units
    // therefore run at kLayoutDpi per inch, the same figure MmToLayout uses.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

void Prepare(QTextDocument& doc, const QString& style, const QHash<QString, QImage>& pictures,
             double width, const QString& html) {
    // The paint device is set before the font, the width and the HTML, so all later layout
    // measures against it.
    doc.documentLayout()->setPaintDevice(LayoutDevice());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(style);
    // Only the pictures the HTML refers to are added as resources.
    for (auto it = pictures.begin(); it != pictures.end(); ++it)
        if (html.contains(QLatin1String("zolt:") + it.key()))
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("zolt:") + it.key()),
                            it.value());
    doc.setTextWidth(width);
    doc.setHtml(html);
}
} // namespace

QSizeF A4LayoutSize() {
    return {MmToLayout(210), MmToLayout(297)};
}

PagePainter::PagePainter(QString styleSheet, QHash<QString, QImage> pictures, QSizeF pageSize)
    : styleSheet_(std::move(styleSheet)), pictures_(std::move(pictures)), pageSize_(pageSize) {}

PagePainter::~PagePainter() = default;

double PagePainter::contentWidth() const {
    return pageSize_.width() - 2 * MmToLayout(kMarginMm);
}

double PagePainter::contentHeight() const {
    return pageSize_.height() - 2 * MmToLayout(kMarginMm);
}

// Blank HTML takes no space. Otherwise the height includes the gap after the block, the same
// amount paint's draw advances by.
double PagePainter::heightOf(const QString& html) const {
    if (html.trimmed().isEmpty()) return 0;
    QTextDocument doc;
    Prepare(doc, styleSheet_, pictures_, contentWidth(), html);
    return doc.size().height() + kGap;
}

void PagePainter::paint(QPainter& painter, const PageContent& page) const {
    const double margin = MmToLayout(kMarginMm);
    const double width = contentWidth();
    const double bottom = margin + contentHeight();
    auto draw = [&](const QString& html, double top, double limit) {
        if (html.trimmed().isEmpty()) return top;
        QTextDocument doc;
        Prepare(doc, styleSheet_, pictures_, width, html);
        painter.save();
        painter.translate(margin, top);
        // Content past the limit is clipped; a block that starts below the limit gets a
        // zero-height clip rectangle instead of a negative one.
        doc.drawContents(&painter, QRectF(0, 0, width, std::max(0.0, limit - top)));
        painter.restore();
        return top + doc.size().height() + kGap;
    };
    QTextDocument footerDoc;
    double footerTop = bottom;
    // The footer is laid out first, because its height sets footerTop, the limit for every block
    // above it. Without a footer, the limit is the bottom margin.
    if (!page.footer.trimmed().isEmpty()) {
        Prepare(footerDoc, styleSheet_, pictures_, width, page.footer);
        footerTop = bottom - footerDoc.size().height();
        draw(page.footer, footerTop, bottom);
    }
    // The header, the first-page part and the table follow one another from the top margin,
    // separated by the gap.
    double y = draw(page.header, margin, footerTop);
    y = draw(page.first, y, footerTop);
    draw(page.table, y, footerTop);
}
