// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rtf/RtfWriter.h"

#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace rtf {

namespace {

// cp1252's bytes 0x80-0x9F; 0 where the byte is unassigned.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes the digits straight into out through a stack buffer, with no temporary QByteArray, since
// switchLook calls this for many format changes. The longest value, the smallest long long, takes
// 20 characters with its sign; to_chars adds no terminator, so the length comes from res.ptr.
void appendNumber(QByteArray &out, long long v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

// cp1252's byte for each character from U+0152 to U+20AC, 0 where there is none.
constexpr char16_t cp1252First = 0x152, cp1252Last = 0x20AC;
// Turns cp1252High round at compile time: U+20AC sits at index 0 there, so its entry becomes 0x80,
// and U+2022 at index 21 gives 0x95.
constexpr auto cp1252Upper = [] {
    std::array<unsigned char, cp1252Last - cp1252First + 1> t{};
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] >= cp1252First && cp1252High[i] <= cp1252Last)
            t[cp1252High[i] - cp1252First] = static_cast<unsigned char>(0x80 + i);
    }
    return t;
}();

// How an ASCII character is written: 0 left out, 1 as it is, 2 after a backslash.
constexpr auto asciiClass = [] {
    std::array<unsigned char, 128> t{};
    for (int c = 0x20; c < 0x7f; ++c)
        t[c] = 1;
    // A tab goes into the RTF as the raw character. The other control characters keep class 0 and
    // are left out.
    t['\t'] = 1;
    t['\\'] = t['{'] = t['}'] = 2;
    return t;
}();

// The cp1252 byte of a character, or -1 when there is none. ASCII also gives -1, so callers must
// handle characters below 0x80 first. U+0080 to U+009F give -1 too, because cp1252 uses those
// bytes for other characters.
int cp1252Byte(char16_t u)
{
    if (u >= 0xA0 && u <= 0xFF)
        return u;
    if (u < cp1252First || u > cp1252Last)
        return -1;
    // No character in the table maps to byte 0, so 0 can mark the gaps.
    const int b = cp1252Upper[u - cp1252First];
    return b != 0 ? b : -1;
}

// A character format reduced to the values the RTF words need, so that two formats can be compared
// field by field. font, size and fg start at -1, which lookOf never returns, so the first
// switchLook states all three.
struct Look
{
    int font = -1;
    int size = -1; // half points
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = -1, bg = 0;
    // 1 is superscript, -1 subscript, 0 neither.
    int vAlign = 0;
    int shift = 0; // half points, \up or \dn
};

// Turns one document into RTF, for a single call of run(). The body is written first, into m_body,
// because fonts, colours and lists get their numbers as the text first uses them; run() then puts
// the finished tables in front of it. m_look, m_lastPara and m_href mirror the state a reader
// would be in at the end of m_body, so whatever writes or closes a group must keep them in step.
class Writer
{
public:
    Writer(const QTextDocument *doc, QList<WrittenAttachment> *out) : m_doc(doc), m_out(out) {}
    QByteArray run();

private:
    const QTextDocument *m_doc;
    QList<WrittenAttachment> *m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors; // index 0 is white, written as colour 1
    QHash<QRgb, int> m_colorIndex;
    // Names already given out, in lower case.
    QSet<QString> m_usedNames;
    QSet<QString> m_pastedNames;
    QByteArray m_body;
    // The look in force at the end of m_body.
    Look m_look;
    // What writeBlock needs to know of one character format. known stays false in entries that
    // resizing the cache creates, until a fragment with that format turns up.
    struct FormatLook
    {
        Look look;
        QString href;
        bool image = false;
        bool known = false;
    };
    QList<FormatLook> m_lookCache; // by the document's char format index
    QString m_raw;                 // the document's text, positions as the fragments'

    QString m_defaultFamily;
    double m_defaultSize = 12.0;

    int fontIndex(const QString &family);
    int colorIndex(const QColor &c);
    QByteArray cellWords(const QTextTableCell &cell, bool tableBorder);
    Look lookOf(const QTextCharFormat &f);
    void switchLook(const Look &to);
    void writeText(QStringView text);
    void writeAttachment(const QTextCharFormat &f);
    QByteArray paragraphWords(const QTextBlockFormat &bf) const;
    QString uniqueName(const QString &wanted);
    void writeFrameContent(QTextFrame::iterator it, int depth);
    void writeBlock(const QTextBlock &block, int depth);
    void writeTable(QTextTable *table, int depth);
    void writeListTables(QByteArray &out) const;
    int listNumber(QTextList *list);

    QList<QTextList *> m_lists; // in order of first use: \ls is the index + 1
    QHash<QTextList *, int> m_listIndex;
    QHash<qint64, QByteArray> m_paraWordsCache; // by block format index and table depth
    QString m_href;                             // the link being written, if any
    Look m_outsideLink;                         // the look in force before the link's group
    // m_lastPara holds the paragraph words last written and m_needPard forces them out again even
    // when they have not changed, as at the start of a cell or after a table.
    QByteArray m_lastPara;
    bool m_needPard = true;
};

// Numbers families from 0 in order of first use; run() lists m_fonts in the same order, so the
// number in \f matches the font table.
int Writer::fontIndex(const QString &family)
{
    auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int idx = int(m_fonts.size());
    m_fonts.append(family);
    m_fontIndex.insert(family, idx);
    return idx;
}

// Returns the colour's number in the colour table, adding it when new. Entry 0 of the table is the
// automatic colour, so the first colour stored gets 1.
int Writer::colorIndex(const QColor &c)
{
    // Alpha is forced to opaque, so colours that differ in transparency alone share one entry.
    const QRgb rgb = c.rgb() | 0xff000000;
    auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.append(rgb);
    const int idx = int(m_colors.size()); // 0 is "auto" in the table
    m_colorIndex.insert(rgb, idx);
    return idx;
}

// Besides computing the look, this enters its font and colours in the tables, so it has to run
// before run() writes the header. A format without a family or size takes the document's default.
Look Writer::lookOf(const QTextCharFormat &f)
{
    Look l;
    QString family;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        family = families.first();
    else if (f.hasProperty(QTextFormat::FontFamily))
        family = f.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = m_defaultFamily;
    l.font = fontIndex(family);
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_defaultSize;
    if (pt <= 0)
        pt = 12.0;
    // RTF counts sizes in half points: 12.5 pt becomes 25. At least 1 is kept, so a tiny size
    // cannot round to 0.
    l.size = std::max(1, int(std::lround(pt * 2)));
    l.bold = f.fontWeight() >= QFont::DemiBold;
    l.italic = f.fontItalic();
    l.underline = f.fontUnderline();
    l.strike = f.fontStrikeOut();
    l.fg = f.foreground().style() != Qt::NoBrush ? colorIndex(f.foreground().color()) : 0;
    l.bg = f.background().style() != Qt::NoBrush ? colorIndex(f.background().color()) : 0;
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        l.vAlign = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        l.vAlign = -1;
    if (f.hasProperty(QTextFormat::TextBaselineOffset) && f.baselineOffset() != 0)
        l.shift = int(std::lround(f.baselineOffset() * l.size / 100.0));
    return l;
}

// Writes words for the fields that differ from m_look and nothing for equal looks. from refers to
// m_look itself, so m_look may be replaced only after the last comparison.
void Writer::switchLook(const Look &to)
{
    QByteArray &w = m_body;
    const Look &from = m_look;
    const qsizetype start = w.size();
    if (to.font != from.font) {
        w += "\\f";
        appendNumber(w, to.font);
    }
    if (to.bold != from.bold)
        w += to.bold ? "\\b" : "\\b0";
    if (to.italic != from.italic)
        w += to.italic ? "\\i" : "\\i0";
    if (to.underline != from.underline)
        w += to.underline ? "\\ul" : "\\ulnone";
    if (to.strike != from.strike)
        w += to.strike ? "\\strike" : "\\strike0";
    if (to.size != from.size) {
        w += "\\fs";
        appendNumber(w, to.size);
    }
    // One space ends the whole run of words, as in "\f0\b\fs24 ", since each backslash ends the
    // word before it. Without it, following text could be read as part of the last word; when no
    // word was written, the space itself would show up as text.
    if (w.size() != start)
        w += ' ';
    if (to.fg != from.fg) {
        w += "\\cf";
        appendNumber(w, to.fg);
        w += ' ';
    }
    if (to.bg != from.bg) {
        w += "\\cb";
        appendNumber(w, to.bg);
        w += ' ';
    }
    if (to.vAlign != from.vAlign)
        w += to.vAlign > 0 ? "\\super " : to.vAlign < 0 ? "\\sub " : "\\nosupersub ";
    if (to.shift != from.shift) {
        w += to.shift >= 0 ? "\\up" : "\\dn";
        appendNumber(w, std::abs(to.shift));
        w += ' ';
    }
    m_look = to;
}

// Escapes text for the body. It reserves room for the worst case, writes through a raw pointer
// without further bounds checks, and trims the rest at the end. A new branch that can write more
// than 13 bytes per UTF-16 unit needs that factor raised.
void Writer::writeText(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // At most "\uc0\u65535 " (13 bytes) for each UTF-16 unit.
    const qsizetype start = m_body.size();
    // Growing to at least twice the capacity keeps many short calls from copying the whole body
    // each time. The resize below then fits in the reserved memory.
    if (m_body.capacity() < start + n * 13)
        m_body.reserve(std::max(2 * m_body.capacity(), start + n * 13));
    m_body.resize(start + n * 13);
    char *const base = m_body.data();
    char *o = base + start;
    for (qsizetype i = 0; i < n;) {
        // Most of a journal is plain ASCII: copy such a run without further tests.
        while (i < n && u[i] < 0x80 && asciiClass[u[i]] == 1)
            *o++ = char(u[i++]);
        if (i == n)
            break;
        const char16_t c = u[i];
        if (c < 0x80) {
            // Class 0 falls through to the ++i at the end and leaves no output.
            if (asciiClass[c] == 2) {
                *o++ = '\\';
                *o++ = char(c);
            }
            // Control characters have no place in the text.
        } else if (c == QChar::LineSeparator) {
            memcpy(o, "\\line ", 6);
            o += 6;
        } else if (c == QChar::ObjectReplacementCharacter) {
            // A stray object mark.
        } else if (const int b = cp1252Byte(c); b >= 0) {
            *o++ = '\\';
            *o++ = '\'';
            *o++ = hex[b >> 4];
            *o++ = hex[b & 15];
        } else if (QChar::isHighSurrogate(c) && !(i + 1 < n && QChar::isLowSurrogate(u[i + 1]))) {
            // A lone half of a pair cannot be written as a character.
        } else if (QChar::isLowSurrogate(c) && !(i > 0 && QChar::isHighSurrogate(u[i - 1]))) {
        } else {
            memcpy(o, "\\uc0\\u", 6);
            o += 6;
            o = std::to_chars(o, o + 6, int(c)).ptr;
            *o++ = ' ';
        }
        ++i;
    }
    m_body.resize(o - base);
}

// Returns a name no earlier attachment of this run has, comparing without regard to case. A second
// "photo.png" or "Photo.PNG" gets 1 and the separator in front, the next one 2, and so on. The
// name returned is already entered in m_usedNames, so call this once per attachment.
QString Writer::uniqueName(const QString &wanted)
{
    QString name = sanitizeAttachmentName(wanted);
    if (!m_usedNames.contains(name.toLower())) {
        m_usedNames.insert(name.toLower());
        return name;
    }
    for (int k = 1;; ++k) {
        const QString candidate = QString::number(k) + QStringLiteral("__#$!@%!#__") + name;
        if (!m_usedNames.contains(candidate.toLower())) {
            m_usedNames.insert(candidate.toLower());
            return candidate;
        }
    }
}

// Writes one picture or file as a \NeXTGraphic group and hands its bytes to the caller through
// m_out. A format made as an attachment brings its own name and bytes; other images are looked up
// in the document's resources and stored as PNG.
void Writer::writeAttachment(const QTextCharFormat &f)
{
    const QTextImageFormat img = f.toImageFormat();
    QString wanted;
    QByteArray bytes;
    bool missing = false;
    if (isAttachmentFormat(f)) {
        wanted = f.stringProperty(AttachmentNameProperty);
        bytes = f.property(AttachmentBytesProperty).toByteArray();
        missing = f.boolProperty(AttachmentMissingProperty);
    } else {
        // A picture that came in some other way (e.g. pasted HTML): store what is shown.
        const QVariant res = m_doc->resource(QTextDocument::ImageResource, QUrl(img.name()));
        // The resource may be a decoded image or the bytes of an image file, so both are tried.
        // When neither gives a picture, nothing is written and no name is used up.
        QImage image = res.value<QImage>();
        if (image.isNull())
            image = QImage::fromData(res.toByteArray());
        if (image.isNull())
            return;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
        wanted = nextPastedGraphicName(m_pastedNames, AttachmentType::Png);
    }
    const QString name = uniqueName(wanted);
    const QByteArray nameBytes = name.toUtf8();
    // Image sizes are in pixels: dividing by pixelsPerPoint gives points, and a point is 20 twips.
    // An unset width or height is written as 0.
    const double twipsPerPixel = 20.0 / pixelsPerPoint;
    const int w = img.width() > 0 ? int(std::lround(img.width() * twipsPerPixel)) : 0;
    const int h = img.height() > 0 ? int(std::lround(img.height() * twipsPerPixel)) : 0;
    m_body += "{{\\NeXTGraphic " + nameBytes + " \\width" + QByteArray::number(w) + " \\height" +
              QByteArray::number(h) +
              " \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xac}";
    // The list gets the very name the text uses, after uniqueName changed it, so the caller must
    // store the bytes under that name.
    if (m_out)
        m_out->append({name, bytes, missing});
}

// The words that set a paragraph's format, depending on nothing but bf, which lets writeBlock
// cache them. \pard resets the paragraph format first, so values at their default can be left out.
// writeBlock relies on the result starting with the five characters of \pard and ending in one
// newline.
QByteArray Writer::paragraphWords(const QTextBlockFormat &bf) const
{
    QByteArray w = "\\pard";
    const QList<QTextOption::Tab> tabs = bf.tabPositions();
    if (bf.hasProperty(HeldTabStopsProperty)) {
        // Stops set aside for the layout's sake (see RtfReader.h).
        for (const QVariant &t : bf.property(HeldTabStopsProperty).toList())
            w += "\\tx" + QByteArray::number(std::lround(t.toDouble() * 20));
    } else if (tabs.isEmpty()) {
        // Without stops of its own a paragraph gets twelve, half an inch apart: 720, 1440 and so
        // on up to 8640 twips.
        for (int t = 720; t <= 8640; t += 720)
            w += "\\tx" + QByteArray::number(t);
    } else {
        for (const QTextOption::Tab &t : tabs)
            w += "\\tx" + QByteArray::number(std::lround(t.position * 20));
    }
    // This value is already in twips, so unlike the stops it is not multiplied by 20.
    if (bf.hasProperty(DefaultTabProperty))
        w += "\\pardeftab" + QByteArray::number(bf.intProperty(DefaultTabProperty));
    // Margins and indents are taken as points, so 36 becomes 720 twips; pixelsPerPoint plays no
    // part here, unlike in the table and picture sizes.
    auto twips = [](double v) { return QByteArray::number(std::lround(v * 20)); };
    if (bf.leftMargin() != 0)
        w += "\\li" + twips(bf.leftMargin());
    if (bf.rightMargin() != 0)
        w += "\\ri" + twips(bf.rightMargin());
    if (bf.textIndent() != 0)
        w += "\\fi" + twips(bf.textIndent());
    if (bf.topMargin() != 0)
        w += "\\sb" + twips(bf.topMargin());
    if (bf.bottomMargin() != 0)
        w += "\\sa" + twips(bf.bottomMargin());
    // \slmult1 marks \sl as a multiple of single spacing, where 240 is one line: 150 percent gives
    // \sl360. With \slmult0 a negative \sl is an exact height and a positive one a minimum. Other
    // height types write nothing.
    if (bf.hasProperty(QTextFormat::LineHeight) && bf.lineHeight() > 0) {
        const double v = bf.lineHeight();
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (v != 100)
                w += "\\sl" + QByteArray::number(std::lround(v * 240 / 100)) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            w += "\\sl-" + twips(v) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            w += "\\sl" + twips(v) + "\\slmult0";
            break;
        default:
            break;
        }
    }
    w += "\\pardirnatural";
    // Left alignment gets no word, as \pard has already set it.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        w += "\\qc";
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        w += "\\qr";
    else if (a & Qt::AlignJustify)
        w += "\\qj";
    w += "\\partightenfactor0\n";
    return w;
}

// The list's \ls number, given out from 1 on first use. writeListTables counts through m_lists the
// same way, so the order of m_lists must not change once a number has been written.
int Writer::listNumber(QTextList *list)
{
    auto it = m_listIndex.constFind(list);
    if (it != m_listIndex.constEnd())
        return *it;
    m_lists.append(list);
    m_listIndex.insert(list, int(m_lists.size()));
    return int(m_lists.size());
}

// The blocks and tables from it to the end of its frame. Blocks are separated by
// backslash + newline; a block right before a table is the paragraph the table follows
// (its end is the table's start), and a table ends with its own \row.
void Writer::writeFrameContent(QTextFrame::iterator it, int depth)
{
    // The break is written once the next block is reached, not after the block itself. Three
    // blocks therefore get two breaks, and neither the last block of a cell nor a block before a
    // table gets one too many.
    bool afterBlock = false;
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            if (!m_href.isEmpty()) {
                m_body += "}}";
                m_href.clear();
            }
            // A table raises the depth by one, while the content of any other frame is written as
            // if it stood directly in its parent.
            if (auto *table = qobject_cast<QTextTable *>(frame))
                writeTable(table, depth + 1);
            else
                writeFrameContent(frame->begin(), depth);
            afterBlock = false;
            continue;
        }
        if (afterBlock) {
            if (!m_href.isEmpty()) {
                m_body += "}}";
                m_href.clear();
            }
            m_body += "\\\n";
        }
        writeBlock(it.currentBlock(), depth);
        afterBlock = true;
    }
    if (!m_href.isEmpty()) {
        m_body += "}}";
        m_href.clear();
    }
}

// Writes the table row by row; depth is 1 for an outermost table. An outermost row states its
// properties before its cells and ends with \row. A nested row writes its cells first, ended by
// \nestcell, and its properties follow in a \nesttableprops group that ends with \nestrow.
void Writer::writeTable(QTextTable *table, int depth)
{
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    // A table made here (no borders of its own cells) has the table's border on every cell.
    const bool tableBorder = table->format().border() > 0 &&
                             table->format().borderStyle() != QTextFrameFormat::BorderStyle_None;
    // \cellx takes the right edge of a cell counted from the table's left, so the widths are
    // summed up. Columns without a fixed width get an equal share of 9000 twips: three of them end
    // at 3000, 6000 and 9000.
    QList<int> edges;
    int x = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextLength len = c < widths.size() ? widths.at(c) : QTextLength();
        const double raw = len.type() == QTextLength::FixedLength && len.rawValue() > 0
                               ? len.rawValue() * 20 / pixelsPerPoint
                               : 9000.0 / table->columns();
        x += int(std::clamp<double>(std::round(raw), 20, maxCellEdge));
        edges.append(x);
    }
    const QByteArray itap = "\\itap" + QByteArray::number(depth);
    for (int r = 0; r < table->rows(); ++r) {
        QByteArray rowWords = "\\trowd\\trgaph108\\trleft0";
        for (int c = 0; c < table->columns(); ++c)
            rowWords += cellWords(table->cellAt(r, c), tableBorder) + "\\cellx" +
                        QByteArray::number(edges.at(c));
        if (depth == 1)
            m_body += itap + rowWords + '\n';
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns a merged cell for every position it covers. Its content is written at
            // its top left position alone; the others become empty cells, so that the row has as
            // many cell ends as \cellx words.
            if (cell.row() == r && cell.column() == c) {
                m_needPard = true;
                writeFrameContent(cell.begin(), depth);
            }
            m_body += depth == 1 ? "\\cell \n" : "\\nestcell \n";
        }
        // The \nonesttables group holds a plain \par for readers that do not know nested tables;
        // those that do skip it.
        if (depth == 1)
            m_body += "\\row\n";
        else
            m_body +=
                "{\\*\\nesttableprops" + itap + rowWords + "\\nestrow}{\\nonesttables\\par}\n";
    }
    // The paragraph after the table must write its \pard again, so that it leaves the cells'
    // \intbl and \itap behind.
    m_needPard = true;
}

// The borders, vertical alignment and paddings of one cell, to stand before its \cellx. It is not
// const because border colours are entered in the colour table.
QByteArray Writer::cellWords(const QTextTableCell &cell, bool tableBorder)
{
    QByteArray w;
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    static const char *const sides[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    for (int side = 0; side < 4; ++side) {
        const int prop = cellBorderProperty(side);
        // A side without a border of its own takes the table's, written as a single line of 10
        // twips, half a point. A side that has one ignores the table's, even when it says no
        // border.
        if (!f.hasProperty(prop)) {
            if (tableBorder)
                w += QByteArray(sides[side]) + "\\brdrs\\brdrw10";
            continue;
        }
        w += sides[side];
        const auto style =
            QTextFrameFormat::BorderStyle(f.hasProperty(prop + cellBorderStyleOffset)
                                              ? f.intProperty(prop + cellBorderStyleOffset)
                                              : QTextFrameFormat::BorderStyle_Solid);
        const double width = f.doubleProperty(prop);
        if (style == QTextFrameFormat::BorderStyle_None || width <= 0) {
            w += "\\brdrnil";
            continue;
        }
        switch (style) {
        case QTextFrameFormat::BorderStyle_Dotted:
            w += "\\brdrdot";
            break;
        case QTextFrameFormat::BorderStyle_Dashed:
            w += "\\brdrdash";
            break;
        case QTextFrameFormat::BorderStyle_Double:
            w += "\\brdrdb";
            break;
        default:
            w += "\\brdrs";
            break;
        }
        // Border widths are in pixels. The lower bound of 1 keeps a very thin line from rounding
        // to 0.
        w += "\\brdrw" +
             QByteArray::number(std::clamp<long>(std::lround(width * 20 / pixelsPerPoint), 1, 255));
        const QBrush brush = f.brushProperty(prop + cellBorderBrushOffset);
        if (f.hasProperty(prop + cellBorderBrushOffset) && brush.style() != Qt::NoBrush)
            w += "\\brdrcf" + QByteArray::number(colorIndex(brush.color()));
    }
    // An alignment other than these three writes no word.
    if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignTop:
            w += "\\clvertalt";
            break;
        case QTextCharFormat::AlignMiddle:
            w += "\\clvertalc";
            break;
        case QTextCharFormat::AlignBottom:
            w += "\\clvertalb";
            break;
        default:
            break;
        }
    }
    const struct
    {
        int prop;
        const char *word;
    } pads[] = {{QTextFormat::TableCellLeftPadding, "\\clpadl"},
                {QTextFormat::TableCellTopPadding, "\\clpadt"},
                {QTextFormat::TableCellBottomPadding, "\\clpadb"},
                {QTextFormat::TableCellRightPadding, "\\clpadr"}};
    // Paddings set on the cell are converted from pixels to twips, and a padding of 0 is written
    // too. Those not set are left to the reader's default.
    for (const auto &pad : pads) {
        if (f.hasProperty(pad.prop))
            w += pad.word + QByteArray::number(std::clamp<long>(
                                std::lround(f.doubleProperty(pad.prop) * 20 / pixelsPerPoint), 0,
                                maxCellEdge));
    }
    return w;
}

// Writes one paragraph without its closing break: the paragraph words if needed, the list marker,
// the fragments with their links, and last the look of the paragraph mark. The break or cell end
// comes from the caller.
void Writer::writeBlock(const QTextBlock &block, int depth)
{
    QTextList *list = block.textList();
    // The depth takes the low 8 bits of the key, so it must stay below 256. The list needs no
    // place in the key, since a block's list is part of its block format.
    const qint64 key = qint64(block.blockFormatIndex()) << 8 | depth;
    auto pit = m_paraWordsCache.find(key);
    if (pit == m_paraWordsCache.end()) {
        QByteArray words = paragraphWords(block.blockFormat());
        // The table words go right behind the five characters of \pard; in front of it they would
        // be reset again.
        if (depth > 0)
            words.insert(5, "\\intbl\\itap" + QByteArray::number(depth));
        if (list) {
            words.chop(1); // the newline
            // \ilvl counts from 0 while the list's indent counts from 1: indent 1 gives \ilvl0,
            // and 9 or more gives \ilvl8. writeListTables limits its levels to match.
            words += "\\ls" + QByteArray::number(listNumber(list)) + "\\ilvl" +
                     QByteArray::number(std::clamp(list->format().indent() - 1, 0, 8)) + '\n';
        }
        pit = m_paraWordsCache.insert(key, words);
    }
    // Paragraph properties carry over from one paragraph to the next in RTF, so equal words need
    // not be repeated. List items repeat theirs regardless.
    if (m_needPard || *pit != m_lastPara || list) {
        m_body += *pit;
        m_lastPara = *pit;
        m_needPard = false;
    }
    // The marker as plain text, for readers that do not know the list tables. All three bullet
    // styles get the same round bullet here; the real style stands in the list table.
    if (list) {
        const QTextListFormat::Style style = list->format().style();
        const bool bullet = style == QTextListFormat::ListDisc ||
                            style == QTextListFormat::ListCircle ||
                            style == QTextListFormat::ListSquare;
        m_body += "{\\listtext\t";
        writeText(bullet ? QString(QChar(0x2022)) : list->itemText(block));
        m_body += "\t}";
    }
    bool any = false;
    // The fragments follow each other from the block's start: their positions are counted
    // here, which is cheaper than asking each fragment for its own.
    qsizetype pos = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const qsizetype length = frag.length();
        // What a format means here is worked out once per format, not per fragment.
        const int formatIndex = frag.charFormatIndex();
        // The cache must be grown before the pointer into it is taken, because growing may move
        // the entries.
        if (formatIndex >= m_lookCache.size())
            m_lookCache.resize(formatIndex + 1);
        FormatLook *lit = &m_lookCache[formatIndex];
        if (!lit->known) {
            const QTextCharFormat f = frag.charFormat();
            *lit = {lookOf(f), f.isAnchor() ? f.anchorHref() : QString(), f.isImageFormat(), true};
        }
        const QString &href = lit->href;
        // Neighbouring fragments with the same target share one field, even when their looks
        // differ. When the target changes, the old field is closed before a new one opens.
        if (href != m_href) {
            if (!m_href.isEmpty()) {
                // The braces end \fldrslt and \field, and with them every look change made inside.
                // m_look has to go back to the look from before the field, or switchLook would
                // leave out words that are needed.
                m_body += "}}";
                m_look = m_outsideLink;
            }
            m_href = href;
            if (!href.isEmpty()) {
                m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
                QString target = href;
                // A quotation mark would end the address inside HYPERLINK "...". Backslashes and
                // braces are left to writeText.
                target.replace(QLatin1Char('"'), QLatin1String("%22"));
                writeText(target);
                m_body += "\"}}{\\fldrslt ";
                // Nothing since the field's opening brace has changed the look, so this is the one
                // its closing braces bring back.
                m_outsideLink = m_look;
            }
        }
        switchLook(lit->look);
        any = true;
        if (lit->image) {
            const QTextCharFormat f = frag.charFormat();
            const QString t = frag.text();
            // Equal pictures in a row can share one fragment, so each object mark in it is written
            // as an attachment of its own.
            for (QChar c : t) {
                if (c == QChar::ObjectReplacementCharacter)
                    writeAttachment(f);
            }
        } else {
            // A slice of the document's text taken once, not a copy per fragment.
            writeText(QStringView(m_raw).mid(pos, length));
        }
        pos += length;
    }
    // A field never runs on over a paragraph break; if the next paragraph has the same link, it
    // opens a new one. The mark's look below must come after the braces, which would otherwise
    // undo it.
    if (!m_href.isEmpty()) {
        m_body += "}}";
        m_look = m_outsideLink;
        m_href.clear();
    }
    const QTextCharFormat mark = block.charFormat();
    // An empty paragraph has no fragment to carry its look, so the mark's full look is written and
    // the line keeps its font and height.
    if (!any) {
        switchLook(lookOf(mark));
    } else if (mark.hasProperty(QTextFormat::FontPointSize)) {
        // The paragraph mark keeps a size of its own (what the line's end measures in).
        Look l = m_look;
        l.size = lookOf(mark).size;
        switchLook(l);
    }
}

// Writes the list and override tables from m_lists, so the body must be complete by now. Without
// lists both are left out.
void Writer::writeListTables(QByteArray &out) const
{
    if (m_lists.isEmpty())
        return;
    out += "{\\*\\listtable";
    for (int i = 0; i < m_lists.size(); ++i) {
        const QTextListFormat lf = m_lists.at(i)->format();
        // The bullet defaults stand for a disc and for any style not named below.
        int nfc = 23;
        const char *marker = "disc";
        switch (lf.style()) {
        case QTextListFormat::ListCircle:
            marker = "circle";
            break;
        case QTextListFormat::ListSquare:
            marker = "square";
            break;
        case QTextListFormat::ListDecimal:
            nfc = 0;
            marker = "decimal";
            break;
        case QTextListFormat::ListLowerAlpha:
            nfc = 4;
            marker = "lower-alpha";
            break;
        case QTextListFormat::ListUpperAlpha:
            nfc = 3;
            marker = "upper-alpha";
            break;
        case QTextListFormat::ListLowerRoman:
            nfc = 2;
            marker = "lower-roman";
            break;
        case QTextListFormat::ListUpperRoman:
            nfc = 1;
            marker = "upper-roman";
            break;
        default:
            break;
        }
        const QByteArray id = QByteArray::number(i + 1);
        out += "{\\list\\listtemplateid" + id + "\\listhybrid";
        // Every level looks like the list: its items sit at level indent - 1.
        const int levels = std::clamp(lf.indent(), 1, 9);
        for (int l = 0; l < levels; ++l) {
            const QByteArray li = QByteArray::number(720 * (l + 1));
            out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" +
                   QByteArray::number(nfc) +
                   "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace360"
                   "\\levelindent0{\\*\\levelmarker \\{" +
                   marker + "\\}}";
            // The first byte of \leveltext is its length. A bullet is one character; a number is
            // two, the level's own index as placeholder and a full stop, and \levelnumbers says
            // that the placeholder is at position 1. As l is at most 8, one digit behind \'0 is
            // enough.
            if (nfc == 23)
                out += "{\\leveltext\\leveltemplateid" + QByteArray::number((i + 1) * 10 + l) +
                       "\\'01\\uc0\\u8226 ;}{\\levelnumbers;}";
            else
                out += "{\\leveltext\\leveltemplateid" + QByteArray::number((i + 1) * 10 + l) +
                       "\\'02\\'0" + QByteArray::number(l) + ".;}{\\levelnumbers\\'01;}";
            out += "\\fi-360\\li" + li + "\\lin" + li + " }";
        }
        out += "{\\listname ;}\\listid" + id + '}';
    }
    out += "}\n{\\*\\listoverridetable";
    // Each list gets one override with the same number as its id, so \ls2 in the body leads to the
    // list with id 2.
    for (int i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + '}';
    }
    out += "}\n";
}

// Sets the defaults, writes the body, then builds the header from the fonts, colours and lists the
// body used, and joins the two. The defaults must be in place before the first block, as lookOf
// falls back on them.
QByteArray Writer::run()
{
    m_raw = m_doc->toRawText();
    m_defaultFamily = m_doc->defaultFont().family();
    if (m_defaultFamily.isEmpty())
        m_defaultFamily = QStringLiteral("Helvetica");
    // A default font sized in pixels has no point size and reports -1; 12 pt is kept then.
    if (m_doc->defaultFont().pointSizeF() > 0)
        m_defaultSize = m_doc->defaultFont().pointSizeF();
    // Reserved from the start, so an attachment of this name gets a number in front, whatever its
    // case.
    m_usedNames.insert(QStringLiteral("txt.rtf"));
    colorIndex(Qt::white); // macOS always lists white first
    // Styled text grows by about half in RTF.
    m_body.reserve(m_doc->characterCount() * 2 + 4096);

    writeFrameContent(m_doc->rootFrame()->begin(), 0);
    if (!m_href.isEmpty())
        m_body += "}}";

    QByteArray out;
    out.reserve(m_body.size() + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
           "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        QString name = m_fonts.at(i);
        // A semicolon ends a font's entry, and braces and backslashes are RTF syntax, so they are
        // taken out of the name.
        name.remove(QLatin1Char(';'))
            .remove(QLatin1Char('{'))
            .remove(QLatin1Char('}'))
            .remove(QLatin1Char('\\'));
        QByteArray nameRtf;
        for (QChar c : std::as_const(name)) {
            // Characters without a cp1252 byte and control characters are dropped from the name;
            // "é" is written as \'e9.
            const int b = c.unicode() < 0x80 ? c.unicode() : cp1252Byte(c.unicode());
            if (b >= 0x20 && b < 0x80)
                nameRtf += char(b);
            else if (b >= 0x80)
                nameRtf += "\\'" + QByteArray::number(b, 16);
        }
        out += "\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + nameRtf + ';';
    }
    // The semicolon right after \colortbl is the empty entry 0, the automatic colour, which puts
    // m_colors[0] at number 1 as colorIndex counts.
    out += "}\n{\\colortbl;";
    for (QRgb c : std::as_const(m_colors))
        out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
               "\\blue" + QByteArray::number(qBlue(c)) + ';';
    out += "}\n{\\*\\expandedcolortbl;";
    // One empty entry for each colour keeps this table as long as the colour table.
    for (int i = 0; i < m_colors.size(); ++i)
        out += ';';
    out += "}\n";
    writeListTables(out);
    out += "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400"
           "\\viewkind0\n\\deftab720\n";
    out += m_body;
    // Closes the group opened by {\rtf1.
    out += '}';
    return out;
}

} // namespace

// doc must not be null. attachments may be null, and the text then still names its attachments;
// otherwise new entries are appended behind those already in the list.
QByteArray writeRtf(const QTextDocument *doc, QList<WrittenAttachment> *attachments)
{
    Writer w(doc, attachments);
    return w.run();
}

} // namespace rtf
