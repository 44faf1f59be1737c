// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalTextView.h"

#include "formats/rtf/RtfAttachment.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

namespace {

// A selection copied or dragged out of the journal. Besides the usual text and HTML it keeps
// the fragment itself, so that pasting it back into a journal keeps the attachments' bytes
// and names (HTML would only keep the picture that is shown).
class JournalMimeData : public QMimeData
{
public:
    QTextDocumentFragment fragment;
};

bool isTakenType(rtf::AttachmentType type)
{
    switch (type) {
    case rtf::AttachmentType::Png:
    case rtf::AttachmentType::Jpeg:
    case rtf::AttachmentType::Tiff:
    case rtf::AttachmentType::Gif:
    case rtf::AttachmentType::Bmp:
    case rtf::AttachmentType::Pdf:
        return true;
    case rtf::AttachmentType::Unknown:
        break;
    }
    return false;
}

// The local files among the dropped URLs whose content is of a kind the journal takes in.
// With readAll false only the head of each file is read (enough to tell its kind).
struct IncomingFile
{
    QString name;
    QByteArray bytes;
};

QList<IncomingFile> incomingFiles(const QMimeData *source, bool readAll)
{
    QList<IncomingFile> files;
    if (!source->hasUrls())
        return files;
    for (const QUrl &url : source->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile())
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.peek(1024);
        if (!isTakenType(rtf::sniffAttachmentType(head)))
            continue;
        files.append({info.fileName(), readAll ? file.readAll() : head});
    }
    return files;
}

// Picture data on the clipboard, byte for byte where it comes in a kind the journal keeps,
// else the image re-encoded as PNG. Empty when there is none.
QByteArray incomingPicture(const QMimeData *source)
{
    static const char *const kinds[] = {"image/png", "image/jpeg", "image/tiff",
                                        "image/gif", "image/bmp",  "application/pdf"};
    for (const char *kind : kinds) {
        const QString mime = QLatin1StringView(kind);
        if (!source->hasFormat(mime))
            continue;
        QByteArray bytes = source->data(mime);
        if (isTakenType(rtf::sniffAttachmentType(bytes)))
            return bytes;
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "PNG"))
                return bytes;
        }
    }
    return {};
}

} // namespace

JournalTextView::JournalTextView(QWidget *parent) : QTextEdit(parent) {}

void JournalTextView::setJournalDocument(QTextDocument *doc)
{
    m_pacer.stop();
    if (doc && !m_everShown)
        doc->setLayoutEnabled(false);
    setDocument(doc);
    if (m_everShown)
        m_pacer.start(doc);
}

void JournalTextView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    QTextCursor cursor = textCursor();
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && mods == 0 &&
        !isReadOnly()) {
        if (QTextTable *table = cursor.currentTable()) {
            const bool back =
                event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            const QTextTableCell cell = table->cellAt(cursor);
            int index = cell.row() * table->columns() + cell.column();
            // Past the cell's own span, to the next cell that starts there.
            index = back ? index - 1 : index + cell.columnSpan();
            if (index >= table->rows() * table->columns()) {
                if (back)
                    return;
                table->appendRows(1);
            }
            if (index < 0) {
                event->accept();
                return;
            }
            const QTextTableCell next =
                table->cellAt(index / table->columns(), index % table->columns());
            QTextCursor to = next.firstCursorPosition();
            to.setPosition(next.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            setTextCursor(to);
            event->accept();
            return;
        }
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !cursor.hasSelection()) {
        const QTextCharFormat at = cursor.charFormat();
        if (at.isAnchor() && !cursor.atBlockStart()) {
            // At the link's end when the next character is no part of the same link.
            QTextCursor next(cursor);
            const bool atEnd =
                cursor.atBlockEnd() || (next.movePosition(QTextCursor::NextCharacter),
                                        next.charFormat().anchorHref() != at.anchorHref());
            if (atEnd) {
                QTextCharFormat plain = at;
                plain.setAnchor(false);
                plain.clearProperty(QTextFormat::AnchorHref);
                plain.clearProperty(QTextFormat::AnchorName);
                plain.clearProperty(QTextFormat::ForegroundBrush);
                plain.clearProperty(QTextFormat::TextUnderlineStyle);
                plain.clearProperty(QTextFormat::FontUnderline);
                setCurrentCharFormat(plain);
            }
        }
    }
    QTextEdit::keyPressEvent(event);
}

void JournalTextView::showEvent(QShowEvent *event)
{
    // Sized by now: the layout starts at the width the user sees, from the top, step by step.
    m_everShown = true;
    if (!document()->isLayoutEnabled()) {
        document()->setLayoutEnabled(true);
        m_pacer.start(document());
    }
    QTextEdit::showEvent(event);
}

void JournalTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A new width lays the text out again from the top.
    if (m_everShown && event->size().width() != event->oldSize().width())
        m_pacer.start(document());
}

bool JournalTextView::canInsertFromMimeData(const QMimeData *source) const
{
    if (dynamic_cast<const JournalMimeData *>(source))
        return true;
    if (m_importsGraphics &&
        (!incomingFiles(source, false).isEmpty() || !incomingPicture(source).isEmpty()))
        return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void JournalTextView::insertFromMimeData(const QMimeData *source)
{
    QTextCursor cursor = textCursor();
    if (const auto *own = dynamic_cast<const JournalMimeData *>(source)) {
        cursor.insertFragment(own->fragment);
        rtf::ensureAttachmentResources(document());
        setTextCursor(cursor);
        return;
    }
    if (m_importsGraphics) {
        const QList<IncomingFile> files = incomingFiles(source, true);
        if (!files.isEmpty()) {
            cursor.beginEditBlock();
            for (const IncomingFile &file : files)
                rtf::insertAttachment(cursor, file.bytes, file.name);
            cursor.endEditBlock();
            setTextCursor(cursor);
            return;
        }
        const QByteArray picture = incomingPicture(source);
        if (!picture.isEmpty()) {
            rtf::insertAttachment(cursor, picture);
            setTextCursor(cursor);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData *JournalTextView::createMimeDataFromSelection() const
{
    const QTextDocumentFragment fragment = textCursor().selection();
    auto *data = new JournalMimeData;
    data->fragment = fragment;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}
