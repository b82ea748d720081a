#pragma once

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

// A report template: HTML with Mustache tags, in parts that each start with a marker line
// "<!--@name-->": style (CSS for every part), header and footer (every page), first (the
// first page below the header), tablehead (the opening <table> tag and its head row, on
// every page with rows) and row (one <tr> per record). Text before the first marker is a
// note for the reader of the file.
//
// The tags see every variable and field by name. Booleans, and texts by being there or empty,
// are true or false for sections;
// rich text appears as HTML ({{{Graph_Legende}}}); a picture variable gives the source for
// <img>. "Seite" is the page number; the sections {{#Sekunden}}..{{/Sekunden}} and
// {{#Grad}}..{{/Grad}} turn milliseconds into seconds and tenths into degrees.
class ReportTemplate {
public:
    ReportTemplate();
    ~ReportTemplate();
    ReportTemplate(ReportTemplate&&) noexcept;
    ReportTemplate& operator=(ReportTemplate&&) noexcept;

    // Empty on success, else why the text is no template.
    QString parse(const QString& text);
    // The names the tags of a template text use (variables, fields, sections), each once in
    // the order they first appear; comments, partials and delimiter changes are none.
    static QStringList tagNames(const QString& text);
    // The names a template may use that no job defines: the page number and the scaling
    // sections.
    static QStringList builtInNames();
    bool hasRows() const;

    struct Value {
        QString text;
        quint32 type = 0;
    };
    // Sets a variable or field for the next renders.
    void setValue(const QString& name, const QString& text, quint32 type);
    void setPicture(const QString& name, const QImage& picture);
    const QHash<QString, QImage>& pictures() const;

    enum class Part { Header, First, TableHead, Row, Footer };
    QString render(Part part, int page) const;
    QString styleSheet() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One laid-out page as HTML, painted the same way on screen, printer and PDF.
struct PageContent {
    QString header;
    QString first;
    QString table; // complete <table> with its rows, or empty
    QString footer;
};

// Layout units: pixels at 96 dpi. Pages keep 15 mm margins.
constexpr double kLayoutDpi = 96.0;
QSizeF A4LayoutSize();

// Measures and paints the parts of pages for one template.
class PagePainter {
public:
    PagePainter(QString styleSheet, QHash<QString, QImage> pictures, QSizeF pageSize);
    ~PagePainter();
    QSizeF pageSize() const { return pageSize_; }
    const QString& styleSheet() const { return styleSheet_; }
    const QHash<QString, QImage>& pictures() const { return pictures_; }
    double contentWidth() const;
    double contentHeight() const;
    // Height of an HTML block at the content width.
    double heightOf(const QString& html) const;
    // Paints `page` with the painter's coordinates in layout units.
    void paint(QPainter& painter, const PageContent& page) const;

private:
    QString styleSheet_;
    QHash<QString, QImage> pictures_;
    QSizeF pageSize_;
};
