// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Journals of the shapes that once kept Qt's text layout busy far longer than their size
// suggests, as RTF text the way other programs write them: tables nested many levels deep,
// one paragraph of many tabs with explicit tab stops, and a long journal of styled
// paragraphs. The benchmarks time them, the fuzz seeds start from small ones.

#include <QByteArray>

namespace journalshapes {

inline QByteArray header()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n"
           "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
           "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}\n"
           "\\pard\\tx560\\tx1120\\tx1680\\tx2240\\tx2800\\tx3360\\tx3920\\tx4480\\tx5040\\tx5600"
           "\\tx6160\\tx6720\\pardirnatural\\partightenfactor0\n\\f0\\fs24 \\cf0 "
           "Corvantimble Logbook \\\n\\\n";
}

// A table in the first cell of a table ... `levels` deep, each cell with a line of text
// before and after the table it holds.
inline QByteArray nestedTables(int levels)
{
    QByteArray body = "\\itap1\\trowd\\cellx6000\n";
    for (int k = 1; k <= levels; ++k)
        body += "\\pard\\intbl\\itap" + QByteArray::number(k) + " level " + QByteArray::number(k) +
                "\\par\n";
    for (int k = levels; k >= 1; --k) {
        body += "\\pard\\intbl\\itap" + QByteArray::number(k) + " end of " + QByteArray::number(k);
        if (k == 1) {
            body += "\\cell\n\\row\n";
        } else {
            body += "\\nestcell\n{\\*\\nesttableprops\\trowd\\cellx" +
                    QByteArray::number(6000 - 200 * (k % 25)) + "\\nestrow}{\\nonesttables\\par}\n";
        }
    }
    return header() + body + "\\pard after\\\n}";
}

// One paragraph of `tabs` tabs between short words, with the twelve explicit stops macOS
// writes on every paragraph.
inline QByteArray manyTabs(int tabs)
{
    QByteArray line;
    line.reserve(tabs * 4);
    for (int i = 0; i < tabs; ++i)
        line += i % 10 == 0 ? "n\t" : "\t";
    return header() + line + "\\\n}";
}

// About `characters` characters of text: daily entries of a few styled sentences each.
inline QByteArray longJournal(qsizetype characters)
{
    const QByteArray words = "Sample 42 incubated at 37 C for 2 h; OD600 = 0.83. ";
    QByteArray body;
    body.reserve(characters * 11 / 10 + 64);
    qsizetype count = 0;
    for (int day = 0; count < characters; ++day) {
        body += "\\b Entry " + QByteArray::number(day) + "\\b0 \\\n";
        for (int i = 0; i < 8; ++i) {
            body += i % 3 == 1   ? "\\i " + words + "\\i0 "
                    : i % 3 == 2 ? "\\cf2 " + words + "\\cf0 "
                                 : words;
            count += words.size();
        }
        body += "\\\n";
    }
    return header() + body + "}";
}

} // namespace journalshapes
