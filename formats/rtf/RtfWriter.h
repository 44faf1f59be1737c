// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF in the flavour macOS writes: cp1252 header, one font table
// entry per family used, a colour table, "\pard" paragraphs ending in backslash + newline,
// \b \i \ul \strike \fs \cf \cb \super \sub switched on and off explicitly, tabs as TAB
// bytes, cp1252 characters as \'hh and all others as \uc0\uN (two values for characters
// outside the BMP), attachments as {{\NeXTGraphic NAME \width W \height H ...}<0xAC>}.
// Line breaks are \line; line spacing \sl with \slmult; baseline shifts \up and \dn.
// Links are {\field{\*\fldinst{HYPERLINK "url"}}{\fldrslt text}}. Lists go into a
// \listtable and \listoverridetable (one \list per QTextList, its items at \ilvl indent-1)
// and each item carries \ls, \ilvl and its {\listtext} marker. Tables are \trowd rows with
// \cellx edges, \intbl\itapN paragraphs and \cell ... \row; a table inside a cell uses
// \nestcell and \nestrow with its row definition in {\*\nesttableprops}.
namespace rtf {

struct WrittenAttachment
{
    QString fileName; // unique in the bundle, case-insensitively, and never "TXT.rtf"
    QByteArray bytes;
    bool missing = false; // referenced only: the bundle it came from did not hold it
};

// Returns the RTF text. Attachment names are made safe and unique as macOS does: the second
// "Pasted Graphic.png" becomes "1__#$!@%!#__Pasted Graphic.png", the next "2__#$!@%!#__...".
// The files to store beside the text are appended to *attachments when it is given.
QByteArray writeRtf(const QTextDocument *doc, QList<WrittenAttachment> *attachments = nullptr);

} // namespace rtf
