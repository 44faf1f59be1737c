// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rtf/RtfAttachment.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <cmath>
#include <cstring>

namespace rtf {

namespace {

// Turns attached files into inline pictures of a QTextDocument and lists them again.
// makeAttachmentFormat() recognises the type from the bytes, gives the picture an "attachment:"
// URL and stores the name and original bytes in the character format, so the picture can be
// rebuilt from the document itself. With a known size the picture waits in LazyAttachmentImages
// until the document asks for it; without one it is decoded at once to learn the size.
// insertAttachment() adds the naming of a new file, and attachments() reads the stored properties
// back. Bytes that cannot be drawn get a placeholder.
QAtomicInt resourceCounter;

bool startsWith(const QByteArray &b, const char *magic, int n)
{
    return b.size() >= n && memcmp(b.constData(), magic, size_t(n)) == 0;
}

// The placeholder's picture is drawn at twice its size, with twice the resolution, so that it
// stays sharp on a high-density screen and keeps its size in the journal.
constexpr int kPlaceholderScale = 2;
const QSize kPlaceholderSize(48 * kPlaceholderScale, 60 * kPlaceholderScale);

// A page with a folded corner and a coloured band naming the kind of file: stands for a file
// that cannot be shown. The band's word tells the kinds apart without its colour.
QImage placeholderIcon(AttachmentType type)
{
    QImage img(kPlaceholderSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // 96 dpi at the drawn size, as a picture with no resolution of its own would have.
    img.setDotsPerMeterX(3780 * kPlaceholderScale);
    // The stored resolution is used later: 96 pixels at 7560 dots per metre read as 192 dpi, so
    // naturalSize() gives 96 * 72 / 192 = 36 points of width.
    img.setDotsPerMeterY(3780 * kPlaceholderScale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kPlaceholderScale, kPlaceholderScale);
    const QPolygonF page(
        {QPointF(2, 2), QPointF(34, 2), QPointF(46, 14), QPointF(46, 58), QPointF(2, 58)});
    p.setPen(QPen(QColor(110, 110, 110), 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({QPointF(34, 2), QPointF(34, 14), QPointF(46, 14)}));
    p.setPen(Qt::NoPen);
    p.setBrush(type == AttachmentType::Pdf ? QColor(200, 40, 40) : QColor(90, 110, 160));
    const QRectF band(2, 36, 44, 12);
    p.drawRect(band);
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter,
               type == AttachmentType::Pdf ? QStringLiteral("PDF") : QStringLiteral("FILE"));
    return img;
}

// The first page of a PDF, drawn at twice the box's size (sharp on high-density screens and
// in print) and centred in it without stretching; null when the PDF cannot be read.
QImage pdfFirstPage(const QByteArray &bytes, QSizeF boxPx)
{
    // QBuffer wants a non-const array; the copy shares the bytes. It and the buffer are declared
    // before pdf, so they outlive the reader.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1)
        return {};
    const QSizeF page = pdf.pagePointSize(0);
    if (page.isEmpty())
        return {};
    if (boxPx.isEmpty())
        boxPx = page * pixelsPerPoint;
    const QSize box = (boxPx * 2).toSize().boundedTo(QSize(4000, 4000)).expandedTo(QSize(1, 1));
    // Multiplying by 1000 keeps the page's proportions when the size becomes whole numbers. A 612
    // by 792 page in a 400 by 400 box becomes 309 by 400 and is placed 45 pixels from the left.
    const QSize pageSize = (page * 1000).toSize().scaled(box, Qt::KeepAspectRatio);
    const QImage rendered = pdf.render(0, pageSize.expandedTo(QSize(1, 1)));
    if (rendered.isNull())
        return {};
    QImage img(box, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QPoint at((box.width() - pageSize.width()) / 2, (box.height() - pageSize.height()) / 2);
    p.fillRect(QRect(at, pageSize), Qt::white);
    p.drawImage(at, rendered);
    p.setPen(QColor(160, 160, 160));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is drawn
    // one smaller to stay on the page.
    p.drawRect(QRect(at, pageSize).adjusted(0, 0, -1, -1));
    return img;
}

// Bytes of unknown type are not decoded at all, and whatever fails to decode falls back to the
// placeholder. The box matters only for a PDF; other pictures come back at their own pixel size.
QImage displayImage(const QByteArray &bytes, AttachmentType type, QSizeF boxPx = {})
{
    QImage img;
    if (type == AttachmentType::Pdf)
        img = pdfFirstPage(bytes, boxPx);
    else if (type != AttachmentType::Unknown)
        img = QImage::fromData(bytes);
    if (img.isNull())
        img = placeholderIcon(type);
    return img;
}

// Pictures read with their size known are decoded when first shown: the document asks its
// resource provider, which finds the bytes here. A start with a picture-heavy journal thus
// decodes only what is on screen.
class LazyAttachmentImages : public QObject
{
public:
    // Being a child of the document, it lives as long as the document whose provider captures it.
    // A document has one provider, so a second object would cut off the first one's entries; of()
    // therefore reuses the existing one.
    explicit LazyAttachmentImages(QTextDocument *doc) : QObject(doc)
    {
        doc->setResourceProvider([this](const QUrl &url) -> QVariant {
            const auto it = pending.constFind(url.toString());
            if (it == pending.constEnd())
                return {};
            return displayImage(it->bytes, sniffAttachmentType(it->bytes), it->boxPx);
        });
    }

    struct Pending
    {
        QByteArray bytes;
        QSizeF boxPx;
    };
    QHash<QString, Pending> pending;

    static LazyAttachmentImages *of(QTextDocument *doc)
    {
        // No meta-object of its own: found by name, then checked by type.
        const QString name = QStringLiteral("lazyAttachmentImages");
        auto *found = dynamic_cast<LazyAttachmentImages *>(
            doc->findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
        if (!found) {
            found = new LazyAttachmentImages(doc);
            found->setObjectName(name);
        }
        return found;
    }
};

// A PNG without a pHYs chunk has no resolution of its own: it is shown at 72 dpi, where
// QImage would assume the screen's.
bool pngWithoutResolution(const QByteArray &bytes)
{
    if (!startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return false;
    const int idat = bytes.indexOf("IDAT");
    const int phys = bytes.indexOf("pHYs");
    // The bytes are searched, not parsed chunk by chunk. pHYs must come before the image data, so
    // a match after IDAT is only chance bytes inside that data.
    return phys < 0 || (idat >= 0 && phys > idat);
}

// Gives points from pixels and resolution: 300 pixels at 150 dpi are 300 * 72 / 150 = 144 points.
// The image is taken by value since its resolution is overwritten for a PNG that has none.
QSizeF naturalSize(QImage img, const QByteArray &bytes)
{
    if (pngWithoutResolution(bytes)) {
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(2835);
    }
    auto dpi = [](int dotsPerMeter) {
        // Resolutions are stored per metre: 72 dpi comes back as 2835, i.e. 72.009.
        const double d = std::round(dotsPerMeter * 0.0254);
        return d >= 1.0 ? d : 72.0;
    };
    return QSizeF(img.width() * 72.0 / dpi(img.dotsPerMeterX()),
                  img.height() * 72.0 / dpi(img.dotsPerMeterY()));
}

} // namespace

AttachmentType sniffAttachmentType(const QByteArray &b)
{
    if (startsWith(b, "\x89PNG\r\n\x1a\n", 8))
        return AttachmentType::Png;
    if (startsWith(b, "\xff\xd8\xff", 3))
        return AttachmentType::Jpeg;
    if (startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4))
        return AttachmentType::Tiff;
    if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6))
        return AttachmentType::Gif;
    // Two letters are a weak signature, so the 14 bytes of a BMP file header must be there too.
    if (startsWith(b, "BM", 2) && b.size() >= 14)
        return AttachmentType::Bmp;
    // A PDF header may follow other bytes, so the first 1024 are searched. This test comes last,
    // so a picture whose metadata holds the text still counts as a picture.
    if (b.left(1024).contains("%PDF-"))
        return AttachmentType::Pdf;
    return AttachmentType::Unknown;
}

QString attachmentTypeName(AttachmentType type)
{
    switch (type) {
    case AttachmentType::Png:
        return QStringLiteral("png");
    case AttachmentType::Jpeg:
        return QStringLiteral("jpeg");
    case AttachmentType::Tiff:
        return QStringLiteral("tiff");
    case AttachmentType::Gif:
        return QStringLiteral("gif");
    case AttachmentType::Bmp:
        return QStringLiteral("bmp");
    case AttachmentType::Pdf:
        return QStringLiteral("pdf");
    case AttachmentType::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString attachmentExtension(AttachmentType type)
{
    switch (type) {
    case AttachmentType::Jpeg:
        return QStringLiteral("jpg");
    case AttachmentType::Unknown:
        return QStringLiteral("dat");
    default:
        return attachmentTypeName(type);
    }
}

bool isAttachmentFormat(const QTextFormat &format)
{
    return format.isImageFormat() && format.hasProperty(AttachmentNameProperty);
}

QList<Attachment> attachments(const QTextDocument *doc)
{
    QList<Attachment> out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat fmt = frag.charFormat();
            if (!isAttachmentFormat(fmt))
                continue;
            const QString text = frag.text();
            // Neighbouring characters with equal formats share one fragment, so a copied
            // attachment can appear twice in it: in a fragment at position 10 with two object
            // characters, the entries get 10 and 11.
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) != QChar::ObjectReplacementCharacter)
                    continue;
                out.append({frag.position() + i, fmt.stringProperty(AttachmentNameProperty),
                            fmt.property(AttachmentBytesProperty).toByteArray(),
                            fmt.boolProperty(AttachmentMissingProperty)});
            }
        }
    }
    return out;
}

QTextImageFormat makeAttachmentFormat(QTextDocument *doc, const QByteArray &bytes,
                                      const QString &name, QSizeF sizePt, bool missing)
{
    const AttachmentType type = sniffAttachmentType(bytes);
    // The counter returns its old value, so the first URL is "attachment:1". One counter for all
    // documents keeps their URLs apart when formats are copied between them.
    const QUrl url(QStringLiteral("attachment:%1").arg(resourceCounter.fetchAndAddRelaxed(1) + 1));
    if (sizePt.isEmpty()) {
        const QImage img = displayImage(bytes, type);
        doc->addResource(QTextDocument::ImageResource, url, img);
        // The size tells a rendered page from the placeholder, which goes through naturalSize()
        // instead.
        if (type == AttachmentType::Pdf && img.size() != kPlaceholderSize) {
            // A page at its own size is too big for a journal: shown a few inches wide.
            sizePt = QSizeF(img.size()) / 2 / pixelsPerPoint;
            // 216 points are three inches: a page of 612 by 792 points shrinks by 216 / 612 to
            // about 216 by 280.
            if (sizePt.width() > 216)
                sizePt = sizePt * (216 / sizePt.width());
        } else {
            sizePt = naturalSize(img, bytes);
        }
    } else {
        LazyAttachmentImages::of(doc)->pending.insert(url.toString(),
                                                      {bytes, sizePt * pixelsPerPoint});
    }
    QTextImageFormat fmt;
    fmt.setName(url.toString());
    fmt.setWidth(sizePt.width() * pixelsPerPoint);
    fmt.setHeight(sizePt.height() * pixelsPerPoint);
    fmt.setProperty(AttachmentNameProperty,
                    name.isEmpty() ? QStringLiteral("Pasted Graphic.") + attachmentExtension(type)
                                   : name);
    fmt.setProperty(AttachmentBytesProperty, bytes);
    if (missing)
        fmt.setProperty(AttachmentMissingProperty, true);
    return fmt;
}

void insertAttachment(QTextCursor &cursor, const QByteArray &bytes, const QString &suggestedName)
{
    QTextDocument *doc = cursor.document();
    // An empty suggestion must skip sanitizing, which would turn it into "Attachment" and so
    // bypass the numbered names.
    QString name = suggestedName.isEmpty() ? QString() : sanitizeAttachmentName(suggestedName);
    if (name.isEmpty()) {
        QSet<QString> used;
        for (const Attachment &a : attachments(doc))
            used.insert(a.name.toLower());
        name = nextPastedGraphicName(used, sniffAttachmentType(bytes));
    }
    QTextImageFormat fmt = makeAttachmentFormat(doc, bytes, name);
    // Starting from the cursor's format keeps the font and other text properties around the
    // picture; the image's own properties win.
    QTextCharFormat merged = cursor.charFormat();
    merged.merge(fmt);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
}

void ensureAttachmentResources(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat fmt = it.fragment().charFormat();
            if (!isAttachmentFormat(fmt))
                continue;
            const QUrl url(fmt.toImageFormat().name());
            // Asking also reaches the pending pictures, so only a URL this document cannot
            // resolve, such as one that came with a copied format, is rebuilt from the stored
            // bytes.
            if (doc->resource(QTextDocument::ImageResource, url).isValid())
                continue;
            const QByteArray bytes = fmt.property(AttachmentBytesProperty).toByteArray();
            const QTextImageFormat img = fmt.toImageFormat();
            doc->addResource(
                QTextDocument::ImageResource, url,
                displayImage(bytes, sniffAttachmentType(bytes), QSizeF(img.width(), img.height())));
        }
    }
}

// Expects lower-case names in used and adds its own result, so calls in a row give different
// names. With "pasted graphic.png" and "pasted graphic 1.tiff" used, a PNG becomes "Pasted Graphic
// 2.png".
QString nextPastedGraphicName(QSet<QString> &used, AttachmentType type)
{
    // macOS numbers pasted pictures by their stem, whatever the extension:
    // "Pasted Graphic.png", "Pasted Graphic 1.png", "Pasted Graphic 2.tiff".
    QSet<QString> stems;
    for (const QString &name : std::as_const(used)) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        stems.insert(dot > 0 ? name.left(dot) : name);
    }
    QString stem = QStringLiteral("Pasted Graphic");
    for (int n = 1; stems.contains(stem.toLower()); ++n)
        stem = QStringLiteral("Pasted Graphic %1").arg(n);
    const QString name = stem + QLatin1Char('.') + attachmentExtension(type);
    used.insert(name.toLower());
    return name;
}

bool isSafeAttachmentName(const QString &name)
{
    // Refusing a leading dot also rules out "." and "..". The limit counts UTF-8 bytes, not
    // characters: 128 letters of two bytes each make 256 and are refused.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255)
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

QString sanitizeAttachmentName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // Braces and backslashes are RTF syntax and slashes separate folders, so each becomes an
        // underscore, as control characters do.
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('{') ||
                         c == QLatin1Char('}') || c.unicode() < 0x20 || c.unicode() == 0x7f;
        out.append(bad ? QLatin1Char('_') : c);
    }
    out = out.trimmed();
    // Each leading dot becomes an underscore: "..a.png" gives "__a.png".
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // Room for a collision prefix ("12__#$!@%!#__") inside the usual 255-byte limit.
    constexpr int maxBytes = 200;
    if (out.toUtf8().size() > maxBytes) {
        const int dot = out.lastIndexOf(QLatin1Char('.'));
        // An ending of up to 16 characters, dot included, counts as the extension and is kept: 300
        // plain letters plus ".png" are cut to 196 letters plus ".png".
        QString ext = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
        QString stem = out.left(out.size() - ext.size());
        while (!stem.isEmpty() && (stem + ext).toUtf8().size() > maxBytes) {
            stem.chop(1);
            // Chopping a low surrogate leaves half a character behind, so its other half must go
            // too.
            if (!stem.isEmpty() && stem.back().isHighSurrogate())
                stem.chop(1);
        }
        out = stem + ext;
    }
    if (out.isEmpty())
        out = QStringLiteral("Attachment");
    return out;
}

} // namespace rtf
