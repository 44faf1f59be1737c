// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextFormat>
#include <functional>
#include <optional>

class QTextDocument;

// Reads RTF as written by macOS, LibreOffice and Word into a QTextDocument.
//
// Paragraph breaks (\par, backslash + newline, \sect, \page) become block breaks, each
// one exactly one break, so a text that ended in a break keeps its final empty block.
// \line and U+2028 become QChar::LineSeparator. Character formats always carry the font
// family and point size explicitly; \up and \dn become baseline offsets. HYPERLINK fields
// become anchors on their result text. Lists (\ls/\ilvl with the list tables, or the older
// \pn) become QTextLists; tables (\intbl, \cell, \row, \cellx, nested with \itap,
// \nestcell, \nestrow) become QTextTables, a \cell without a table starting one. Pictures
// (\NeXTGraphic attachments and \pict PNG/JPEG) become attachments as RtfAttachment.h
// describes. The parser keeps its own stack (no recursion), so deep nesting cannot
// overflow; groups nested deeper than maxGroupDepth are an error.
namespace rtf {

inline constexpr int maxGroupDepth = 250000;

// Bounds that keep Qt's layout of what was read quick. Tables nested deeper than
// maxTableNesting (Qt's layout doubles its cost with each level) are read into the deepest
// kept cell, their cells as paragraphs, with a warning. A paragraph of more than
// maxTabsWithStops tabs is shown at the default tab stops (explicit stops make the layout
// quadratic in its tabs); its own stops are kept in HeldTabStopsProperty (positions in
// points) and written back.
inline constexpr int maxTableNesting = 3;
inline constexpr int maxTabsWithStops = 64;
// Font sizes (\fs, in half points) are kept to 500 pt: a long text in a larger font lays out
// taller than Qt's layout can count, and the layout then never ends.
inline constexpr int maxFontHalfPoints = 1000;
// Cell edges, paddings and default tab widths are kept within this many twips.
inline constexpr int maxCellEdge = 1000000;
inline constexpr int HeldTabStopsProperty = QTextFormat::UserProperty + 0x5210;
// \pardeftab of a paragraph, in twips.
inline constexpr int DefaultTabProperty = QTextFormat::UserProperty + 0x5211;

// The cell format property of a cell border's width by side (0 top, 1 left, 2 bottom,
// 3 right); its style and brush are 4 and 8 after it.
inline constexpr int cellBorderProperty(int side)
{
    constexpr int props[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                             QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
    return props[side];
}
inline constexpr int cellBorderStyleOffset =
    QTextFormat::TableCellTopBorderStyle - QTextFormat::TableCellTopBorder;
inline constexpr int cellBorderBrushOffset =
    QTextFormat::TableCellTopBorderBrush - QTextFormat::TableCellTopBorder;

struct ReadResult
{
    bool ok = false;
    QString error;        // set when !ok: why the text could not be read
    QStringList warnings; // parts that were skipped (broken pictures, unsafe names, ...)
};

// Supplies the content of an attachment named in the text. Returns nullopt when the file is
// absent or refused, with the reason in *problem for a refusal.
using AttachmentLoader =
    std::function<std::optional<QByteArray>(const QString &name, QString *problem)>;

// Replaces doc's content with the RTF text. When reading fails, doc holds what was read so
// far: read into a scratch document when the old content must survive a failure.
ReadResult readRtf(const QByteArray &data, QTextDocument *doc, const AttachmentLoader &loader = {});

} // namespace rtf
