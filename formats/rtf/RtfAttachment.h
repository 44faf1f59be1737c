// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

// How a journal holds its attachments (pictures and any other dropped or pasted file).
//
// An attachment is one U+FFFC character whose format is a QTextImageFormat carrying:
//  - name():   a unique "attachment:N" URL; the picture shown for it is registered under
//              that URL with QTextDocument::addResource(ImageResource, ...). Files that
//              cannot be shown (PDF, unknown data) show a placeholder icon instead.
//  - AttachmentNameProperty (QString):     the file name inside the RTFD bundle, as read
//              or as suggested when inserted ("Pasted Graphic.png", "results.pdf"). The
//              writer makes names unique in the bundle; it never changes the bytes.
//  - AttachmentBytesProperty (QByteArray): the original file content, byte for byte.
//  - AttachmentMissingProperty (bool):     set when the text named a file that the bundle
//              did not hold; the reference is written back, no file is.
//  - width()/height(): the displayed size in document pixels (points x pixelsPerPoint).
// The character formatting around an attachment (e.g. subscript) is kept on the same format.
// Because the bytes live in the format, an attachment copied into another document keeps
// its content; call ensureAttachmentResources() there to register its picture.
namespace rtf {

// Sizes in a QTextDocument are in pixels of a 96 dpi device; RTF's are in points.
inline constexpr double pixelsPerPoint = 96.0 / 72.0;

inline constexpr int AttachmentNameProperty = QTextFormat::UserProperty + 0x5201;
inline constexpr int AttachmentBytesProperty = QTextFormat::UserProperty + 0x5202;
inline constexpr int AttachmentMissingProperty = QTextFormat::UserProperty + 0x5203;

enum class AttachmentType { Png, Jpeg, Tiff, Gif, Bmp, Pdf, Unknown };

// Detects the type from the content, never from the name.
AttachmentType sniffAttachmentType(const QByteArray &bytes);
// "png", "jpeg", "tiff", "gif", "bmp", "pdf", "unknown".
QString attachmentTypeName(AttachmentType type);
// The extension used for generated names: "png", "jpg", "tiff", "gif", "bmp", "pdf", "dat".
QString attachmentExtension(AttachmentType type);

struct Attachment
{
    int position = 0; // position of the U+FFFC in the document
    QString name;
    QByteArray bytes;
    bool missing = false;
};

bool isAttachmentFormat(const QTextFormat &format);
// Every attachment in document order.
QList<Attachment> attachments(const QTextDocument *doc);

// Builds the format of a new attachment and registers its picture in doc. An empty name
// becomes "Pasted Graphic.EXT"; sizePt empty means the picture's natural size (pixels at
// the picture's own resolution, 72 dpi when it has none).
QTextImageFormat makeAttachmentFormat(QTextDocument *doc, const QByteArray &bytes,
                                      const QString &name, QSizeF sizePt = {},
                                      bool missing = false);

// Inserts an attachment at the cursor as one character, taking the character format in
// force there. A dropped file passes its own file name; a pasted picture passes an empty
// name and gets the next free "Pasted Graphic N.EXT". Replaces a selection.
void insertAttachment(QTextCursor &cursor, const QByteArray &bytes,
                      const QString &suggestedName = {});

// Registers the picture of every attachment whose resource is not known to doc
// (after copying formats between documents).
void ensureAttachmentResources(QTextDocument *doc);

// "Pasted Graphic.EXT", then "Pasted Graphic 1.EXT", ... avoiding the lower-cased names
// in used; the chosen name is added to used.
QString nextPastedGraphicName(QSet<QString> &used, AttachmentType type);

// A name read from a file is used only when it stays inside the bundle: not empty, no '/',
// '\\' or NUL, not starting with '.', at most 255 bytes in UTF-8.
bool isSafeAttachmentName(const QString &name);
// Makes a name safe to write: the characters above and RTF's braces and backslash become
// '_', leading dots become '_', too long names are shortened keeping the extension, and an
// empty name becomes "Attachment".
QString sanitizeAttachmentName(const QString &name);

} // namespace rtf
