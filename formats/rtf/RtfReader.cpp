// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rtf/RtfReader.h"

#include "formats/rtf/RtfAttachment.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {

namespace {

// Turns RTF bytes into the content of a QTextDocument in one forward pass. run() splits the input
// into braces, control words, symbols and text; the brace handlers keep a stack of State, so
// formatting and destination end with their group. Text waits as raw bytes in m_bytes until its
// code page is settled, then as characters in m_text until the look changes, and then goes into
// the document through m_cursor. A stage must be flushed before what it depends on changes: the
// font, the look or the table position. Lists, links, tables and pictures gather settings in
// members that take effect when a group, cell, row or paragraph ends.
enum class Dest : quint8 {
    Text,
    FontTable,
    ColorTable,
    Pict,
    NeXTGraphic,
    ListTable,
    ListOverrideTable,
    Pn,
    Collect, // text gathered for the keyword that opened the group (State::collect)
};

// Tells finishCollect() what the gathered text is for: a field instruction yields a link target, a
// level marker names the bullet shape of a list level.
enum class CollectFor : quint8 { None, FieldInstruction, LevelMarker };

// Limits the columns made by startTable() and advanceCell(); the \cellx handler stops recording
// edges at the same count of 1000.
constexpr int maxTableColumns = 1000;

// Character state, saved and restored with every group.
struct State
{
    // A nested group inherits the destination, so its text still goes to the font table, picture
    // or collector around it. closeGroup() compares this with the parent's value to find the
    // outermost such group.
    Dest dest = Dest::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    qint8 vAlign = 0; // 1 superscript, -1 subscript
    // Marks the very group that held \NeXTGraphic, as pictGroup does for \pict. openGroup() clears
    // both in the copy made for a nested group, so the work at the group's end runs once.
    bool nextGraphicGroup = false;
    bool pictGroup = false;
    int font = -1;     // -1: the default font (\deff)
    int fontSize = 24; // half points
    // Index into m_colors, like bg. Index 0 stands for the default colour, and charFormat() then
    // sets no brush.
    int fg = 0;
    int bg = 0;
    int uc = 1;
    int shift = 0;  // \up (positive) or \dn (negative), half points
    int field = -1; // the \field this group belongs to, an index into Parser::m_fieldHrefs
    QString href;   // set inside a link's \fldrslt
    CollectFor collect = CollectFor::None;

    // Compares the fields that charFormat() reads and leaves out dest, uc, field and collect. A
    // new field that changes the format must be added here too, or text of two looks is joined in
    // one run and cachedCharFormat() returns a format made for another look.
    bool sameLook(const State &o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               strike == o.strike && vAlign == o.vAlign && font == o.font &&
               fontSize == o.fontSize && fg == o.fg && bg == o.bg && shift == o.shift &&
               href == o.href;
    }
};

// One font table entry. -1 means the table did not say; a given code page wins over the charset
// when text is decoded.
struct Font
{
    QString name;
    int charset = -1;
    int codepage = -1;
};

// The order matters in four runs: controlWord() subtracts Clbrdrt, Brdrs, Clvertalt or Clpadl from
// a keyword to get an array index or style number. Clbrdrb - Clbrdrt is 2, the bottom entry of
// CellLook::borders. Keep those runs adjacent and in this order.
enum class Kw {
    Unknown,
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Fonttbl,
    Colortbl,
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    B,
    I,
    Ul,
    Ulnone,
    Strike,
    Striked,
    Fs,
    Cf,
    Cb,
    Highlight,
    Chcbpat,
    Super,
    Sub,
    Nosupersub,
    Up,
    Dn,
    Plain,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Qnatural,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Pardeftab,
    Clbrdrt,
    Clbrdrl,
    Clbrdrb,
    Clbrdrr,
    OtherBorder,
    Brdrs,
    Brdrnil,
    Brdrdot,
    Brdrdash,
    Brdrdb,
    Brdrw,
    Brdrcf,
    Clvertalt,
    Clvertalc,
    Clvertalb,
    Clpadl,
    Clpadt,
    Clpadb,
    Clpadr,
    Par,
    Sect,
    Page,
    Line,
    Tab,
    Cell,
    Row,
    Uc,
    U,
    Bin,
    Pict,
    Pngblip,
    Jpegblip,
    Picw,
    Pich,
    Picwgoal,
    Pichgoal,
    Picscalex,
    Picscaley,
    NeXTGraphic,
    Width,
    Height,
    Shppict,
    Skip,
    Emdash,
    Endash,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    Chdate,
    Sectd,
    Sl,
    Slmult,
    Field,
    Fldinst,
    Fldrslt,
    Listtable,
    List,
    Listlevel,
    Levelnfc,
    Levelmarker,
    Listid,
    Listoverridetable,
    Listoverride,
    Ls,
    Ilvl,
    Pn,
    Pnlvlblt,
    Pnlvlbody,
    Pnlvl,
    Pndec,
    Pnlcltr,
    Pnucltr,
    Pnlcrm,
    Pnucrm,
    Trowd,
    Cellx,
    Intbl,
    Itap,
    Nestcell,
    Nestrow,
    Nesttableprops,
};

// Built on the first call and shared afterwards; the lookup is case-sensitive. Words without a
// case in controlWord(), such as \shppict and \nesttableprops, still belong here: being known
// keeps a leading \* from skipping their whole group.
const std::unordered_map<std::string_view, Kw> &keywords()
{
    static const std::unordered_map<std::string_view, Kw> map = {
        {"rtf", Kw::Rtf},
        {"ansi", Kw::Ansi},
        {"mac", Kw::Mac},
        {"pc", Kw::Pc},
        {"pca", Kw::Pca},
        {"ansicpg", Kw::Ansicpg},
        {"deff", Kw::Deff},
        {"fonttbl", Kw::Fonttbl},
        {"colortbl", Kw::Colortbl},
        {"f", Kw::F},
        {"fcharset", Kw::Fcharset},
        {"cpg", Kw::Cpg},
        {"red", Kw::Red},
        {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"b", Kw::B},
        {"i", Kw::I},
        {"ul", Kw::Ul},
        {"uld", Kw::Ul},
        {"uldb", Kw::Ul},
        {"uldash", Kw::Ul},
        {"uldashd", Kw::Ul},
        {"uldashdd", Kw::Ul},
        {"ulth", Kw::Ul},
        {"ulw", Kw::Ul},
        {"ulwave", Kw::Ul},
        {"ulhwave", Kw::Ul},
        {"ululdbwave", Kw::Ul},
        {"ulthd", Kw::Ul},
        {"ulnone", Kw::Ulnone},
        {"strike", Kw::Strike},
        {"striked", Kw::Striked},
        {"fs", Kw::Fs},
        {"cf", Kw::Cf},
        {"cb", Kw::Cb},
        {"highlight", Kw::Highlight},
        {"chcbpat", Kw::Chcbpat},
        {"super", Kw::Super},
        {"sub", Kw::Sub},
        {"nosupersub", Kw::Nosupersub},
        {"up", Kw::Up},
        {"dn", Kw::Dn},
        {"plain", Kw::Plain},
        {"pard", Kw::Pard},
        {"ql", Kw::Ql},
        {"qc", Kw::Qc},
        {"qr", Kw::Qr},
        {"qj", Kw::Qj},
        {"qnatural", Kw::Qnatural},
        {"li", Kw::Li},
        {"ri", Kw::Ri},
        {"fi", Kw::Fi},
        {"sb", Kw::Sb},
        {"sa", Kw::Sa},
        {"tx", Kw::Tx},
        {"pardeftab", Kw::Pardeftab},
        {"clbrdrt", Kw::Clbrdrt},
        {"clbrdrl", Kw::Clbrdrl},
        {"clbrdrb", Kw::Clbrdrb},
        {"clbrdrr", Kw::Clbrdrr},
        {"trbrdrt", Kw::OtherBorder},
        {"trbrdrl", Kw::OtherBorder},
        {"trbrdrb", Kw::OtherBorder},
        {"trbrdrr", Kw::OtherBorder},
        {"trbrdrh", Kw::OtherBorder},
        {"trbrdrv", Kw::OtherBorder},
        {"brdrt", Kw::OtherBorder},
        {"brdrl", Kw::OtherBorder},
        {"brdrb", Kw::OtherBorder},
        {"brdrr", Kw::OtherBorder},
        {"box", Kw::OtherBorder},
        {"brdrs", Kw::Brdrs},
        {"brdrth", Kw::Brdrs},
        {"brdrnil", Kw::Brdrnil},
        {"brdrnone", Kw::Brdrnil},
        {"brdrdot", Kw::Brdrdot},
        {"brdrdash", Kw::Brdrdash},
        {"brdrdb", Kw::Brdrdb},
        {"brdrw", Kw::Brdrw},
        {"brdrcf", Kw::Brdrcf},
        {"clvertalt", Kw::Clvertalt},
        {"clvertalc", Kw::Clvertalc},
        {"clvertalb", Kw::Clvertalb},
        {"clpadl", Kw::Clpadl},
        {"clpadt", Kw::Clpadt},
        {"clpadb", Kw::Clpadb},
        {"clpadr", Kw::Clpadr},
        {"par", Kw::Par},
        {"sect", Kw::Sect},
        {"page", Kw::Page},
        {"line", Kw::Line},
        {"tab", Kw::Tab},
        {"cell", Kw::Cell},
        {"nestcell", Kw::Nestcell},
        {"row", Kw::Row},
        {"nestrow", Kw::Nestrow},
        {"nesttableprops", Kw::Nesttableprops},
        {"trowd", Kw::Trowd},
        {"cellx", Kw::Cellx},
        {"intbl", Kw::Intbl},
        {"itap", Kw::Itap},
        {"sl", Kw::Sl},
        {"slmult", Kw::Slmult},
        {"field", Kw::Field},
        {"fldinst", Kw::Fldinst},
        {"fldrslt", Kw::Fldrslt},
        {"listtable", Kw::Listtable},
        {"list", Kw::List},
        {"listlevel", Kw::Listlevel},
        {"levelnfc", Kw::Levelnfc},
        {"levelnfcn", Kw::Levelnfc},
        {"levelmarker", Kw::Levelmarker},
        {"listid", Kw::Listid},
        {"listoverridetable", Kw::Listoverridetable},
        {"listoverride", Kw::Listoverride},
        {"ls", Kw::Ls},
        {"ilvl", Kw::Ilvl},
        {"pn", Kw::Pn},
        {"pnlvlblt", Kw::Pnlvlblt},
        {"pnlvlbody", Kw::Pnlvlbody},
        {"pnlvl", Kw::Pnlvl},
        {"pndec", Kw::Pndec},
        {"pnlcltr", Kw::Pnlcltr},
        {"pnucltr", Kw::Pnucltr},
        {"pnlcrm", Kw::Pnlcrm},
        {"pnucrm", Kw::Pnucrm},
        {"uc", Kw::Uc},
        {"u", Kw::U},
        {"bin", Kw::Bin},
        {"pict", Kw::Pict},
        {"pngblip", Kw::Pngblip},
        {"jpegblip", Kw::Jpegblip},
        {"picw", Kw::Picw},
        {"pich", Kw::Pich},
        {"picwgoal", Kw::Picwgoal},
        {"pichgoal", Kw::Pichgoal},
        {"picscalex", Kw::Picscalex},
        {"picscaley", Kw::Picscaley},
        {"NeXTGraphic", Kw::NeXTGraphic},
        {"width", Kw::Width},
        {"height", Kw::Height},
        {"shppict", Kw::Shppict},
        {"emdash", Kw::Emdash},
        {"endash", Kw::Endash},
        {"bullet", Kw::Bullet},
        {"lquote", Kw::Lquote},
        {"rquote", Kw::Rquote},
        {"ldblquote", Kw::Ldblquote},
        {"rdblquote", Kw::Rdblquote},
        {"emspace", Kw::Emspace},
        {"enspace", Kw::Enspace},
        {"qmspace", Kw::Qmspace},
        {"zwj", Kw::Zwj},
        {"zwnj", Kw::Zwnj},
        {"ltrmark", Kw::Ltrmark},
        {"rtlmark", Kw::Rtlmark},
        {"sectd", Kw::Sectd},
        // Destinations whose content is not part of the text.
        {"stylesheet", Kw::Skip},
        {"info", Kw::Skip},
        {"header", Kw::Skip},
        {"headerl", Kw::Skip},
        {"headerr", Kw::Skip},
        {"headerf", Kw::Skip},
        {"footer", Kw::Skip},
        {"footerl", Kw::Skip},
        {"footerr", Kw::Skip},
        {"footerf", Kw::Skip},
        {"footnote", Kw::Skip},
        {"listtext", Kw::Skip},
        {"pntext", Kw::Skip},
        {"pntxta", Kw::Skip},
        {"pntxtb", Kw::Skip},
        {"nonshppict", Kw::Skip},
        {"shprslt", Kw::Skip},
        {"filetbl", Kw::Skip},
        {"revtbl", Kw::Skip},
        {"rsidtbl", Kw::Skip},
        {"generator", Kw::Skip},
        {"xe", Kw::Skip},
        {"tc", Kw::Skip},
        {"txe", Kw::Skip},
        {"annotation", Kw::Skip},
        {"atnid", Kw::Skip},
        {"atnauthor", Kw::Skip},
        {"template", Kw::Skip},
        {"objdata", Kw::Skip},
        {"objclass", Kw::Skip},
        {"objname", Kw::Skip},
        {"ftnsep", Kw::Skip},
        {"ftnsepc", Kw::Skip},
        {"aftnsep", Kw::Skip},
        {"aftnsepc", Kw::Skip},
        {"nonesttables", Kw::Skip},
        {"author", Kw::Skip},
        {"title", Kw::Skip},
        {"operator", Kw::Skip},
        {"company", Kw::Skip},
        {"subject", Kw::Skip},
        {"keywords", Kw::Skip},
        {"doccomm", Kw::Skip},
        {"comment", Kw::Skip},
        {"private", Kw::Skip},
        {"themedata", Kw::Skip},
        {"colorschememapping", Kw::Skip},
        {"datastore", Kw::Skip},
        {"latentstyles", Kw::Skip},
        {"xmlnstbl", Kw::Skip},
        {"userprops", Kw::Skip},
        {"expandedcolortbl", Kw::Skip},
        {"pgdsctbl", Kw::Skip},
        {"picprop", Kw::Skip},
    };
    return map;
}

// Windows code page for an RTF \fcharset, -1 when the charset says nothing.
int codepageForCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // Symbol: no better mapping in a text document
    case 77:
        return 10000;
    case 78:
        return 932;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    // Lets callers fall through to the document's code page.
    default:
        return -1;
    }
}

// Gives the encoding name handed to QStringDecoder. Numbers 1250 to 1258 are spelled from the
// number, so 1251 gives "windows-1251"; a number not listed is read as windows-1252.
QByteArray codecName(int codepage)
{
    switch (codepage) {
    case 10000:
        return "macintosh";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1361:
        return "johab";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 65001:
        return "UTF-8";
    default:
        if (codepage >= 1250 && codepage <= 1258)
            return "windows-" + QByteArray::number(codepage);
        return "windows-1252";
    }
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that isHex() accepts; other input gives a meaningless number.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 turns an upper-case letter into lower case: 'F' (0x46) becomes 'f' (0x66),
    // and 0x66 - 0x61 + 10 is 15.
    return (c | 0x20) - 'a' + 10;
}

// What a row definition says about one cell besides its edge.
struct CellBorder
{
    // True once the row definition names this side. applyCellLooks() leaves the other sides alone,
    // so the defaults below count just for a named side.
    bool set = false;
    int style = 0;  // 0 solid, 1 none, 2 dotted, 3 dashed, 4 double
    // -1 means no \brdrw was read; 10 twips are then used.
    int width = -1; // twips
    int color = 0;  // colour table index, 0 for the default
};
// Filled word by word and stored when the cell's \cellx arrives. The two arrays order their sides
// differently; each follows the order of its own keywords in Kw.
struct CellLook
{
    CellBorder borders[4];             // top, left, bottom, right
    int vAlign = -1;                   // 0 top, 1 centre, 2 bottom
    int padding[4] = {-1, -1, -1, -1}; // left, top, bottom, right, in twips
};

// One Parser reads one text: nothing resets the members for a second run(). It holds raw pointers
// into data and a reference to the loader, so both must live until run() returns.
class Parser
{
public:
    Parser(const QByteArray &data, QTextDocument *doc, const AttachmentLoader &loader)
        : m_p(data.constData()), m_end(data.constData() + data.size()), m_doc(doc),
          m_loader(loader), m_cursor(doc)
    {
    }

    ReadResult run();

private:
    // Input
    const char *m_p;
    const char *m_end;
    QTextDocument *m_doc;
    const AttachmentLoader &m_loader;
    QTextCursor m_cursor;
    ReadResult m_result;

    // Groups
    std::vector<State> m_stack;
    bool m_groupStart = false; // just after '{': \* may follow
    bool m_ignorable = false;  // \* seen in this group

    // Document-wide settings
    int m_docCodepage = 1252;
    // Once \ansicpg has given a number, \ansi, \mac, \pc and \pca no longer change the document's
    // code page, in whichever order they come.
    bool m_ansicpgSeen = false;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    // An entry without components is kept as an invalid QColor, so the entries after it keep their
    // index.
    QList<QColor> m_colors;

    // Font table entry being read
    int m_fontNumber = -1;
    // Charset and code page arrive before the name is complete and wait here for finishFont().
    Font m_pendingFont;
    QByteArray m_fontName;

    // Colour table entry being read
    int m_red = -1, m_green = -1, m_blue = -1;

    // Paragraph properties (reset by \pard)
    QTextBlockFormat m_block;
    // Kept apart from m_block because applyBlockFormat() decides for each paragraph whether they
    // become real tab stops or just a stored property.
    QList<QTextOption::Tab> m_tabs;

    // Text
    QByteArray m_bytes; // undecoded bytes in the current font's code page
    QString m_text;     // decoded text not yet inserted
    State m_textLook;   // the look m_text is in
    QChar m_pendingHigh;
    int m_skipFallback = 0;
    // Set when a \NeXTGraphic group has just closed. If the next text byte is 0xAC, it is the
    // placeholder for the attachment already inserted and is dropped; another byte is kept, and
    // the flag is cleared either way.
    bool m_dropPlaceholder = false;
    // Looks up decoders by code page without owning them; m_decoderStore owns them.
    QHash<int, QStringDecoder *> m_decoders;
    std::vector<std::unique_ptr<QStringDecoder>> m_decoderStore;

    // Picture being read
    bool m_pictPng = false, m_pictJpeg = false;
    int m_picw = 0, m_pich = 0, m_picwGoal = 0, m_pichGoal = 0;
    int m_scaleX = 100, m_scaleY = 100;
    // Digits of a picture written as hex. Data that came through \bin goes to m_pictBin, which
    // finishPicture() prefers.
    QByteArray m_pictHex;
    QByteArray m_pictBin;
    bool m_pictBroken = false;

    // Links: the target of each \field, read from its \fldinst
    std::vector<QString> m_fieldHrefs;
    // One buffer for both kinds of collected text; it is emptied when a collecting group starts
    // and again when its text is used.
    QString m_collected;

    // Lists: \listtable, \listoverridetable, the paragraph's \ls and \ilvl, or \pn
    struct ListLevelDef
    {
        int nfc = 0;
        QString marker;
    };
    struct ListDef
    {
        int id = 0;
        std::vector<ListLevelDef> levels;
    };
    std::vector<ListDef> m_listDefs;
    QHash<int, int> m_overrides; // \ls -> \listid
    // The id from \listid waits here until the \ls of the same override entry maps to it.
    int m_overrideListId = 0;
    int m_ls = 0;
    int m_ilvl = 0;
    // Set when a \pn group closes and cleared by \pard, so the paragraphs in between share its
    // list settings.
    bool m_pnActive = false;
    QTextListFormat::Style m_pnStyle = QTextListFormat::ListDisc;
    int m_pnLevel = 0;
    // Lists made so far. \ls lists have positive keys and \pn lists negative ones, so the two
    // kinds cannot share an entry. The document owns the QTextList objects.
    QHash<qint64, QTextList *> m_lists;

    // Line spacing of the paragraph
    int m_sl = 0;
    bool m_slmult = false;

    // Tables: one entry per table the cursor is inside, outermost first
    struct TableCtx
    {
        QTextTable *table = nullptr;
        int row = 0;
        int col = 0;
        bool cellEnded = false; // \cell seen: the next content goes to the next cell
        bool rowEnded = false;  // \row seen: the next content starts a new row
    };
    std::vector<TableCtx> m_tables;
    bool m_intbl = false;
    int m_itap = 1;
    QHash<int, QList<int>> m_cellx;          // right cell edges in twips, by nesting level
    QHash<int, QList<CellLook>> m_cellLooks; // each cell's borders and so on, by level
    CellLook m_cellLook;                     // of the cell whose \cellx comes next
    int m_borderSide = -1;                   // the cell side \brdr... words describe (0-3), or -1
    bool m_flattened = false; // tables nested deeper than kept were read as paragraphs
    int m_defaultTab = -1;    // \pardeftab of the paragraph, in twips

    // Attachment being read
    QString m_nextName;
    int m_nextWidth = 0, m_nextHeight = 0;
    QSet<QString> m_usedNames;

    // Needs a non-empty stack; run() guarantees that with a bottom entry that lies outside every
    // group.
    State &st() { return m_stack.back(); }

    // Keeps the first error. The loop in run() stops once one is set, so a caller just has to
    // return.
    void fail(const QString &why)
    {
        if (m_result.error.isEmpty())
            m_result.error = why;
    }

    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void skipGroup();
    void textByte(unsigned char c);
    void hexByte(unsigned char c);
    void flushBytes();
    void appendUnit(QChar c);
    void appendText(const QString &s);
    void flushText();
    void paragraphBreak();
    void applyBlockFormat();
    QTextListFormat::Style listStyle(int ls, int level) const;
    // Table depth of the current paragraph. \intbl alone gives 1, \intbl with \itap2 gives 2;
    // without \intbl the value of \itap has no effect and the result is 0.
    int wantedDepth() const { return m_intbl ? std::max(1, m_itap) : 0; }
    void syncTable(int want);
    void advanceCell(TableCtx &t);
    void startTable();
    void leaveTable();
    void applyWidths(QTextTable *table, int level);
    void applyCellLooks(const TableCtx &t, int level);
    void endCell();
    void endRow(bool nested);
    void finishCollect(CollectFor what);
    bool listKeyword(Kw kw, bool hasParam, int param);
    void finishFont();
    void finishPicture();
    void finishNeXTGraphic();
    void readNeXTName();
    void insertAttachment(const QByteArray &bytes, const QString &name, QSizeF sizePt,
                          bool missing);
    QTextCharFormat charFormat(const State &s) const;
    // The same, remembered for the last few looks: a text switches between a handful.
    const QTextCharFormat &cachedCharFormat(const State &s);
    std::vector<std::pair<State, QTextCharFormat>> m_formatCache;
    int codepageFor(const State &s) const;
    QStringDecoder &decoder(int codepage);
    bool readNumber(bool &hasParam, int &param);
};

// Returns one decoder per code page, made on first use; an encoding that Qt does not offer falls
// back to windows-1252. As the decoders are shared, each caller must call resetState() after
// decoding.
QStringDecoder &Parser::decoder(int codepage)
{
    auto it = m_decoders.find(codepage);
    if (it != m_decoders.end())
        return **it;
    auto dec = std::make_unique<QStringDecoder>(codecName(codepage).constData());
    if (!dec->isValid())
        dec = std::make_unique<QStringDecoder>("windows-1252");
    QStringDecoder *raw = dec.get();
    // The decoder stays at the same heap address when the vector grows, so the raw pointer and
    // references returned earlier stay valid.
    m_decoderStore.push_back(std::move(dec));
    m_decoders.insert(codepage, raw);
    return *raw;
}

// Tries the font's own \cpg, then its charset, then the document's code page. A font number
// without a table entry goes straight to the document's.
int Parser::codepageFor(const State &s) const
{
    const auto it = m_fonts.constFind(s.font >= 0 ? s.font : m_defaultFont);
    if (it != m_fonts.constEnd()) {
        if (it->codepage > 0)
            return it->codepage;
        const int cp = codepageForCharset(it->charset);
        if (cp > 0)
            return cp;
    }
    return m_docCodepage;
}

// Decodes the waiting bytes together, so a character of several bytes stays whole: \'82\'a0 in
// code page 932 is one character. The code page comes from the current state, so this must run
// before the font or the group changes.
void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    bool ascii = true;
    for (char c : std::as_const(m_bytes))
        ascii = ascii && (unsigned char)c < 0x80;
    QString s;
    // Plain ASCII takes a shortcut without looking up a decoder.
    if (ascii) {
        s = QString::fromLatin1(m_bytes);
    } else {
        QStringDecoder &dec = decoder(codepageFor(st()));
        s = dec.decode(m_bytes);
        // Half a sequence at the end of these bytes must not leak into the next text in the same
        // code page.
        dec.resetState();
    }
    m_bytes.clear();
    appendText(s);
}

// Adds decoded text to the run in m_text. Text being collected, or text in which surrogates may
// need pairing, goes through appendUnit() one unit at a time.
void Parser::appendText(const QString &s)
{
    if (s.isEmpty())
        return;
    // A waiting high half also forces the slow way, since the text that follows decides whether it
    // is completed or dropped.
    bool surrogates = !m_pendingHigh.isNull() || st().dest == Dest::Collect;
    for (qsizetype i = 0; i < s.size() && !surrogates; ++i)
        surrogates = s.at(i).isSurrogate();
    if (surrogates) {
        for (QChar c : s)
            appendUnit(c);
        return;
    }
    // The common case, a run of plain text in one look, goes in as a whole.
    if (!m_text.isEmpty() && !m_textLook.sameLook(st()))
        flushText();
    if (m_text.isEmpty())
        m_textLook = st();
    m_text += s;
}

// Adds one UTF-16 unit to the collector or to the current run. A high surrogate is held back until
// its low half comes, so the run receives whole pairs.
void Parser::appendUnit(QChar c)
{
    if (st().dest == Dest::Collect) {
        m_collected.append(c);
        return;
    }
    if (c.isHighSurrogate()) {
        m_pendingHigh = c; // a lone earlier half is dropped
        return;
    }
    // A run has one look, fixed by its first character. If the state now looks different, the old
    // run must go into the document first.
    if (!m_text.isEmpty() && !m_textLook.sameLook(st()))
        flushText();
    if (m_text.isEmpty())
        m_textLook = st();
    if (c.isLowSurrogate()) {
        // A low half with no high half waiting is dropped.
        if (!m_pendingHigh.isNull()) {
            m_text.append(m_pendingHigh);
            m_text.append(c);
        }
        m_pendingHigh = QChar();
        return;
    }
    m_pendingHigh = QChar();
    m_text.append(c);
}

// Inserts the run with the look it was read in, not the current one. The table position, however,
// is taken from wantedDepth() at this moment, so words that change \intbl or \itap must flush
// first.
void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    syncTable(wantedDepth());
    m_cursor.insertText(m_text, cachedCharFormat(m_textLook));
    m_text.clear();
}

// Finds the format by a linear search over the remembered looks. The reference holds until the
// next call or until the cache is cleared; fonts and colours clear it when they are added, because
// cached formats were built from the older tables.
const QTextCharFormat &Parser::cachedCharFormat(const State &s)
{
    for (const auto &entry : m_formatCache) {
        if (entry.first.sameLook(s))
            return entry.second;
    }
    // At 32 looks the one added first makes room, which keeps the search short.
    if (m_formatCache.size() >= 32)
        m_formatCache.erase(m_formatCache.begin());
    m_formatCache.emplace_back(s, charFormat(s));
    return m_formatCache.back().second;
}

// Builds the format from scratch. Font numbers and colour indexes the tables do not hold are
// tolerated: the document's default family is used, or the colour is left unset.
QTextCharFormat Parser::charFormat(const State &s) const
{
    QTextCharFormat f;
    const auto it = m_fonts.constFind(s.font >= 0 ? s.font : m_defaultFont);
    if (it != m_fonts.constEnd() && !it->name.isEmpty())
        f.setFontFamilies({it->name});
    else
        f.setFontFamilies({m_doc->defaultFont().family()});
    // Half points to points: \fs24 gives 12 pt.
    f.setFontPointSize(s.fontSize > 0 ? s.fontSize / 2.0 : 12.0);
    if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.italic)
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.vAlign > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vAlign < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Index 0, an index past the table and an entry without components all leave the default
    // colour.
    if (s.fg > 0 && s.fg < m_colors.size() && m_colors.at(s.fg).isValid())
        f.setForeground(m_colors.at(s.fg));
    if (s.bg > 0 && s.bg < m_colors.size() && m_colors.at(s.bg).isValid())
        f.setBackground(m_colors.at(s.bg));
    if (s.shift != 0)
        f.setBaselineOffset(s.shift * 100.0 / (s.fontSize > 0 ? s.fontSize : 24));
    if (!s.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(s.href);
    }
    return f;
}

// Ends the current paragraph. RTF properties in force at the paragraph's end apply to all of it,
// so the block is formatted now, after its text is in, and a new block with a blank format
// follows.
void Parser::paragraphBreak()
{
    flushBytes();
    flushText();
    m_pendingHigh = QChar();
    // Without this an empty paragraph, for which flushText() inserts nothing, would end up outside
    // its table cell.
    syncTable(wantedDepth());
    applyBlockFormat();
    // The paragraph mark's look: what an empty paragraph shows in.
    m_cursor.setBlockCharFormat(charFormat(st()));
    m_cursor.insertBlock(QTextBlockFormat(), charFormat(st()));
}

// Formats the block the cursor is in from the collected paragraph properties and puts it into its
// list, if it has one. The block's text must already be inserted, because its tabs are counted.
void Parser::applyBlockFormat()
{
    QTextBlockFormat bf = m_block;
    if (!m_tabs.isEmpty()) {
        // Explicit stops make Qt's layout of a paragraph quadratic in its tabs: a paragraph
        // of many tabs shows at the default stops and keeps its own for the writer.
        if (m_cursor.block().text().count(QLatin1Char('\t')) > maxTabsWithStops) {
            QVariantList held;
            for (const QTextOption::Tab &t : std::as_const(m_tabs))
                held << t.position;
            bf.setProperty(HeldTabStopsProperty, held);
        } else {
            bf.setTabPositions(m_tabs);
        }
    }
    if (m_defaultTab >= 0)
        bf.setProperty(DefaultTabProperty, m_defaultTab);
    // With \slmult the unit is 240 per line, so \sl360 gives 150 percent. Otherwise the value is
    // in twips: a positive one is a minimum height, a negative one an exact height, so \sl-240
    // fixes the line at 12. 0 leaves Qt's default.
    if (m_sl != 0) {
        if (m_slmult)
            bf.setLineHeight(std::abs(m_sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (m_sl > 0)
            bf.setLineHeight(m_sl / 20.0, QTextBlockFormat::MinimumHeight);
        else
            bf.setLineHeight(-m_sl / 20.0, QTextBlockFormat::FixedHeight);
    }
    // This replaces the whole block format, list membership included, so the list must be joined
    // afterwards.
    m_cursor.setBlockFormat(bf);
    qint64 key = 0;
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int level = 0;
    if (m_ls > 0) {
        // List number and level share one key: \ls3 with \ilvl2 gives 3 * 256 + 2 = 770. \ilvl is
        // at most 8 and fits in the low byte.
        key = qint64(m_ls) << 8 | m_ilvl;
        level = m_ilvl;
        style = listStyle(m_ls, m_ilvl);
    } else if (m_pnActive) {
        // Qt's list styles are negative numbers, hence the inner minus. Level 1 with ListDecimal
        // (-4) gives -(256 + 4) = -260. The key is never 0, which stands for no list.
        key = -(qint64(m_pnLevel) << 8 | int(-m_pnStyle));
        level = m_pnLevel;
        style = m_pnStyle;
    }
    if (key == 0)
        return;
    // A reference into the hash, so creating the list below also stores it. Later paragraphs with
    // the same key join that list and go on with its numbering, even after other text in between.
    QTextList *&list = m_lists[key];
    if (list) {
        list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(level + 1);
        list = m_cursor.createList(lf);
    }
}

// Follows \ls through the override table to a list id and then to that list's levels. Without a
// matching list that has levels, the result is a plain disc.
QTextListFormat::Style Parser::listStyle(int ls, int level) const
{
    const int id = m_overrides.value(ls, -1);
    for (const ListDef &def : m_listDefs) {
        if (def.id != id || def.levels.empty())
            continue;
        // A level deeper than the list defines uses the last one it has.
        const ListLevelDef &lv = def.levels.at(std::min<size_t>(level, def.levels.size() - 1));
        const QString &m = lv.marker;
        // The marker text is tested before the number format, so a level marked "circle" or
        // "square" keeps that shape whatever its nfc says.
        if (m.contains(QLatin1String("circle")))
            return QTextListFormat::ListCircle;
        if (m.contains(QLatin1String("square")))
            return QTextListFormat::ListSquare;
        switch (lv.nfc) {
        case 0:
            return QTextListFormat::ListDecimal;
        case 1:
            return QTextListFormat::ListUpperRoman;
        case 2:
            return QTextListFormat::ListLowerRoman;
        case 3:
            return QTextListFormat::ListUpperAlpha;
        case 4:
            return QTextListFormat::ListLowerAlpha;
        default:
            return QTextListFormat::ListDisc;
        }
    }
    return QTextListFormat::ListDisc;
}

// Carries out the step that an earlier \cell or \row asked for, now that more content has come.
// Doing it late means the last \cell of a row adds no extra column and the last \row no empty row.
// With nothing pending the cursor stays where it is.
void Parser::advanceCell(TableCtx &t)
{
    if (t.rowEnded) {
        t.table->appendRows(1);
        t.row = t.table->rows() - 1;
        t.col = 0;
    } else if (t.cellEnded) {
        // A row of more cells than any table needs keeps its overflow in the last cell.
        if (t.col + 1 < maxTableColumns && ++t.col >= t.table->columns())
            t.table->appendColumns(1);
    } else {
        return;
    }
    t.rowEnded = t.cellEnded = false;
    m_cursor.setPosition(t.table->cellAt(t.row, t.col).firstPosition());
}

// Moves the cursor into the table cell (or out of tables) where the paragraph being read
// belongs, creating tables, rows and cells as the \cell and \row seen so far ask for.
void Parser::syncTable(int want)
{
    // Deeper tables are cut to the depth that is kept; run() warns about it once at the end.
    if (want > maxTableNesting) {
        want = maxTableNesting;
        m_flattened = true;
    }
    while (int(m_tables.size()) > want)
        leaveTable();
    while (int(m_tables.size()) < want) {
        // The outer table must first step to the cell that the new inner table belongs in.
        if (!m_tables.empty())
            advanceCell(m_tables.back());
        startTable();
    }
    if (!m_tables.empty())
        advanceCell(m_tables.back());
}

// Inserts a table of one row at the cursor, which Qt then places in the first cell. Further rows
// and columns are added by advanceCell() as content asks for them.
void Parser::startTable()
{
    const int level = int(m_tables.size()) + 1;
    QTextTableFormat tf;
    // Borders are the cells' own (\clbrdr...): a table without them has none.
    tf.setBorder(0);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    tf.setCellPadding(3);
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    // The number of \cellx edges known at this level gives the columns. With none the table starts
    // with one column and grows.
    const int columns = std::clamp(int(m_cellx.value(level).size()), 1, maxTableColumns);
    TableCtx t;
    t.table = m_cursor.insertTable(1, columns, tf);
    applyWidths(t.table, level);
    m_tables.push_back(t);
}

// Turns right cell edges into column widths. Edges at 2880 and 5760 twips give two columns of 2880
// twips, 192 pixels each.
void Parser::applyWidths(QTextTable *table, int level)
{
    const QList<int> cellx = m_cellx.value(level);
    // Edges that do not match the column count are ignored, and the widths set before stay.
    if (cellx.size() != table->columns())
        return;
    QList<QTextLength> widths;
    int left = 0;
    for (int x : cellx) {
        // An edge that is not right of the ones before it would give no width, so that column is
        // left to Qt.
        widths << (x > left
                       ? QTextLength(QTextLength::FixedLength, (x - left) * pixelsPerPoint / 20.0)
                       : QTextLength());
        left = std::max(left, x);
    }
    QTextTableFormat tf = table->format();
    tf.setColumnWidthConstraints(widths);
    table->setFormat(tf);
}

// Gives the cells of the current row the borders, alignment and padding of the row definition.
// Definitions beyond the table's columns are ignored.
void Parser::applyCellLooks(const TableCtx &t, int level)
{
    const QList<CellLook> looks = m_cellLooks.value(level);
    for (int c = 0; c < looks.size() && c < t.table->columns(); ++c) {
        const CellLook &look = looks.at(c);
        QTextTableCell cell = t.table->cellAt(t.row, c);
        // cellAt() returns a spanning cell for every position it covers; it is formatted at its
        // own first position only.
        if (!cell.isValid() || cell.row() != t.row || cell.column() != c)
            continue;
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        static constexpr QTextFrameFormat::BorderStyle styles[] = {
            QTextFrameFormat::BorderStyle_Solid, QTextFrameFormat::BorderStyle_None,
            QTextFrameFormat::BorderStyle_Dotted, QTextFrameFormat::BorderStyle_Dashed,
            QTextFrameFormat::BorderStyle_Double};
        for (int side = 0; side < 4; ++side) {
            const CellBorder &b = look.borders[side];
            if (!b.set)
                continue;
            const int base = cellBorderProperty(side);
            // Style 1 is no border and gets width 0. Without \brdrw, 10 twips are half a point or
            // about 0.67 pixels.
            f.setProperty(
                base, b.style == 1 ? 0.0 : (b.width < 0 ? 10 : b.width) / 20.0 * pixelsPerPoint);
            f.setProperty(base + cellBorderStyleOffset, int(styles[b.style]));
            if (b.color > 0 && b.color < m_colors.size() && m_colors.at(b.color).isValid())
                f.setProperty(base + cellBorderBrushOffset, QBrush(m_colors.at(b.color)));
        }
        static constexpr QTextCharFormat::VerticalAlignment aligns[] = {
            QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignBottom};
        if (look.vAlign >= 0)
            f.setVerticalAlignment(aligns[look.vAlign]);
        if (look.padding[0] >= 0)
            f.setLeftPadding(look.padding[0] / 20.0 * pixelsPerPoint);
        if (look.padding[1] >= 0)
            f.setTopPadding(look.padding[1] / 20.0 * pixelsPerPoint);
        if (look.padding[2] >= 0)
            f.setBottomPadding(look.padding[2] / 20.0 * pixelsPerPoint);
        if (look.padding[3] >= 0)
            f.setRightPadding(look.padding[3] / 20.0 * pixelsPerPoint);
        cell.setFormat(f);
    }
}

// Drops the innermost table and puts the cursor just behind it, in the text around it.
void Parser::leaveTable()
{
    const TableCtx t = m_tables.back();
    m_tables.pop_back();
    m_cursor.setPosition(t.table->lastPosition() + 1);
}

// Handles \cell and \nestcell. "a\cell b\cell\row" runs so: the first \cell just marks column 0 as
// ended, "b" then moves to column 1, and \row replaces the mark there with the end of the row.
void Parser::endCell()
{
    flushBytes();
    flushText();
    if (wantedDepth() > maxTableNesting) {
        // A cell of a table nested deeper than kept: a paragraph of the deepest kept cell.
        paragraphBreak();
        return;
    }
    // Opens a table even when \intbl was not given. It also takes the step left by the previous
    // \cell, so an empty cell still fills its own column.
    syncTable(std::max(1, wantedDepth()));
    applyBlockFormat(); // the cell's last paragraph ends here
    m_tables.back().cellEnded = true;
}

// Ends a row and formats it. The definition in force now is used, as it may have been read after
// the table was started.
void Parser::endRow(bool nested)
{
    flushBytes();
    flushText();
    if (m_tables.empty()) {
        // A \row with no table open acts as a paragraph end; a \nestrow there does nothing.
        if (!nested)
            paragraphBreak();
        return;
    }
    if (!nested) {
        // \row belongs to the outermost table, so inner ones still open are left first.
        while (m_tables.size() > 1)
            leaveTable();
    } else if (m_itap > maxTableNesting) {
        return; // its cells were paragraphs
    }
    TableCtx &t = m_tables.back();
    applyWidths(t.table, int(m_tables.size()));
    applyCellLooks(t, int(m_tables.size()));
    t.cellEnded = false;
    t.rowEnded = true;
}

// Called by closeGroup() after the collecting group was popped, so st() is already the group
// around it. Level markers go to the newest list level, field instructions to the field's entry in
// m_fieldHrefs.
void Parser::finishCollect(CollectFor what)
{
    const QString text = m_collected;
    m_collected.clear();
    if (what == CollectFor::LevelMarker) {
        if (!m_listDefs.empty() && !m_listDefs.back().levels.empty())
            m_listDefs.back().levels.back().marker = text;
        return;
    }
    // HYPERLINK "url" [\l "anchor"] ... or HYPERLINK url
    const qsizetype at = text.indexOf(QLatin1String("HYPERLINK"), 0, Qt::CaseInsensitive);
    // Other kinds of field, and instructions outside a \field, leave no link.
    if (at < 0 || st().field < 0 || size_t(st().field) >= m_fieldHrefs.size())
        return;
    QString rest = text.mid(at + 9).trimmed();
    // Takes the next argument off the front of rest, quoted or up to a space. A missing closing
    // quote or space means the argument runs to the end.
    auto takeArg = [&rest]() {
        QString arg;
        if (rest.startsWith(QLatin1Char('"'))) {
            const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
            arg = rest.mid(1, end < 0 ? -1 : end - 1);
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        } else {
            const qsizetype end = rest.indexOf(QLatin1Char(' '));
            arg = rest.left(end);
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        }
        return arg;
    };
    QString url;
    while (!rest.isEmpty()) {
        // \l names a place within the target: HYPERLINK "page" \l "top" becomes page#top. With no
        // target before it, the link is just #top.
        if (rest.startsWith(QLatin1String("\\l"))) {
            rest = rest.mid(2).trimmed();
            url += QLatin1Char('#') + takeArg();
        } else if (rest.startsWith(QLatin1Char('\\'))) {
            const qsizetype end = rest.indexOf(QLatin1Char(' '));
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed(); // \o "tip", \t target
            if (rest.startsWith(QLatin1Char('"')))
                takeArg();
        } else if (url.isEmpty()) {
            url = takeArg();
        } else {
            break;
        }
    }
    m_fieldHrefs[size_t(st().field)] = url;
}

// Places an attachment character at the right table position. Waiting text is flushed first, as it
// comes before the attachment.
void Parser::insertAttachment(const QByteArray &bytes, const QString &name, QSizeF sizePt,
                              bool missing)
{
    flushBytes();
    flushText();
    syncTable(wantedDepth());
    QTextImageFormat fmt = makeAttachmentFormat(m_doc, bytes, name, sizePt, missing);
    QTextCharFormat merged = charFormat(st());
    // The attachment's properties are laid over the current look, so subscript and the like stay
    // on the same character.
    merged.merge(fmt);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
}

// Stores the font entry being read. It is called at ';', at the next \f and at a group's end,
// because an entry may end in any of these ways; the reset of m_fontNumber turns the later calls
// into no-ops.
void Parser::finishFont()
{
    if (m_fontNumber < 0)
        return;
    QByteArray raw = m_fontName.trimmed();
    if (raw.endsWith(';'))
        raw.chop(1);
    // The name is decoded in the font's own code page, chosen in the same order as in
    // codepageFor().
    int cp = m_pendingFont.codepage > 0 ? m_pendingFont.codepage
                                        : codepageForCharset(m_pendingFont.charset);
    if (cp <= 0)
        cp = m_docCodepage;
    QStringDecoder &dec = decoder(cp);
    m_pendingFont.name = QString(dec.decode(raw)).trimmed();
    dec.resetState();
    m_fonts.insert(m_fontNumber, m_pendingFont);
    // Cached formats may hold the fallback family for this font number.
    m_formatCache.clear();
    m_fontNumber = -1;
    m_pendingFont = Font();
    m_fontName.clear();
}

// Turns the gathered data into an attachment when the \pict group closes. \bin data wins over hex
// digits; an odd number of digits, or a stray character among them, marks the picture as broken. A
// picture in neither of the two known formats is left out without a warning.
void Parser::finishPicture()
{
    QByteArray bytes;
    if (!m_pictBin.isEmpty()) {
        bytes = m_pictBin;
    } else if (m_pictHex.size() % 2 == 0 && !m_pictBroken) {
        bytes.resize(m_pictHex.size() / 2);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(hexValue(m_pictHex[2 * i]) << 4 | hexValue(m_pictHex[2 * i + 1]));
    } else {
        m_pictBroken = true;
    }
    const AttachmentType type = sniffAttachmentType(bytes);
    // The keyword just has to be one of the two; the type is judged from the content, so JPEG data
    // announced as \pngblip is still accepted.
    if ((m_pictPng || m_pictJpeg) && !m_pictBroken &&
        (type == AttachmentType::Png || type == AttachmentType::Jpeg)) {
        // The goal size is in twips; without one the pixel size counts 15 twips a pixel, as at 96
        // dpi. \picw96 gives 1440 twips or 72 pt, and \picscalex50 halves that to 36 pt.
        const double wTw = (m_picwGoal > 0 ? m_picwGoal : m_picw * 15) * m_scaleX / 100.0;
        const double hTw = (m_pichGoal > 0 ? m_pichGoal : m_pich * 15) * m_scaleY / 100.0;
        // If either side is missing, the empty size asks for the picture's natural size.
        const QSizeF size = wTw > 0 && hTw > 0 ? QSizeF(wTw / 20.0, hTw / 20.0) : QSizeF();
        insertAttachment(bytes, nextPastedGraphicName(m_usedNames, type), size, false);
    } else if (m_pictPng || m_pictJpeg) {
        m_result.warnings << QStringLiteral("a picture with broken data was skipped");
    }
    // The next \pict must start from defaults, since its keywords set just what they name.
    m_pictPng = m_pictJpeg = m_pictBroken = false;
    m_picw = m_pich = m_picwGoal = m_pichGoal = 0;
    m_scaleX = m_scaleY = 100;
    m_pictHex.clear();
    m_pictBin.clear();
}

// Loads and inserts the attachment whose group has just closed. The fields are copied and cleared
// first, so an early return leaves nothing for the next attachment.
void Parser::finishNeXTGraphic()
{
    const QString name = m_nextName;
    const QSizeF size = m_nextWidth > 0 && m_nextHeight > 0
                            ? QSizeF(m_nextWidth / 20.0, m_nextHeight / 20.0)
                            : QSizeF();
    m_nextName.clear();
    m_nextWidth = m_nextHeight = 0;
    // A refused name never reaches the loader, and no character is inserted for it.
    if (!isSafeAttachmentName(name)) {
        m_result.warnings << QStringLiteral("attachment with unsafe name \"%1\" skipped").arg(name);
        return;
    }
    std::optional<QByteArray> bytes;
    QString problem;
    if (m_loader)
        bytes = m_loader(name, &problem);
    // A file that was refused (a link, too large, unreadable) keeps its place in the text, as
    // a missing one does: it is left where it is and written back as a reference.
    if (!problem.isEmpty())
        m_result.warnings << problem;
    else if (!bytes)
        m_result.warnings << QStringLiteral("attachment \"%1\" is missing").arg(name);
    // Pasted pictures later in the text get generated names; this keeps them off the names already
    // taken, ignoring case.
    m_usedNames.insert(name.toLower());
    // The attachment takes the look of the group around it, not of the inner group.
    insertAttachment(bytes.value_or(QByteArray()), name, size, !bytes);
}

// The name runs raw from after "\NeXTGraphic " to " \width" (or the next control word or
// the group's end), spaces included.
void Parser::readNeXTName()
{
    // The one space after the control word was already taken by readNumber(), so the name starts
    // here.
    const char *start = m_p;
    const char *q = m_p;
    while (q < m_end && *q != '\\' && *q != '}' && *q != '{' && *q != '\n' && *q != '\r')
        ++q;
    QByteArray raw(start, q - start);
    while (raw.endsWith(' '))
        raw.chop(1);
    // Stops at the backslash, so run() reads \width and \height as ordinary control words.
    m_p = q;
    // UTF-8 is tried first because text in another code page seldom passes as valid UTF-8; on an
    // error the font's code page is used.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString name = utf8.decode(raw);
    if (utf8.hasError()) {
        QStringDecoder &dec = decoder(codepageFor(st()));
        name = dec.decode(raw);
        dec.resetState();
    }
    m_nextName = name;
}

void Parser::openGroup()
{
    flushBytes();
    m_skipFallback = 0;
    m_dropPlaceholder = false;
    // The depth counts the entry outside all groups and the document's own group too. The new
    // group is not pushed; the error ends the reading.
    if (int(m_stack.size()) >= maxGroupDepth) {
        fail(QStringLiteral("groups are nested more than %1 deep").arg(maxGroupDepth));
        return;
    }
    State s = st();
    s.nextGraphicGroup = false;
    s.pictGroup = false;
    m_stack.push_back(s);
    m_groupStart = true;
    m_ignorable = false;
}

// Ends a group and runs what it was gathering. Bytes are decoded before the pop, in this group's
// font; the handlers run after it, so an attachment takes the look of the surrounding group.
void Parser::closeGroup()
{
    flushBytes();
    m_skipFallback = 0;
    const State closing = st();
    if (closing.dest == Dest::FontTable)
        finishFont();
    m_stack.pop_back();
    // Groups may be nested inside a collecting one, as in {\fldinst {HYPERLINK ...}}; the text is
    // complete when the parent no longer collects.
    if (closing.dest == Dest::Collect && st().dest != Dest::Collect)
        finishCollect(closing.collect);
    if (closing.dest == Dest::Pn && st().dest != Dest::Pn)
        m_pnActive = true;
    if (closing.pictGroup)
        finishPicture();
    if (closing.nextGraphicGroup) {
        finishNeXTGraphic();
        m_dropPlaceholder = true;
        return;
    }
    m_dropPlaceholder = false;
}

// Skips the rest of the current group, honouring escapes and \bin, without parsing it.
void Parser::skipGroup()
{
    flushBytes();
    // The group's own opening brace was already read, so its closing brace brings the count to 0.
    int depth = 1;
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                // Popped directly instead of through closeGroup(): a skipped group inside a font
                // entry must not end that entry.
                m_stack.pop_back();
                m_dropPlaceholder = false;
                return;
            }
        } else if (c == '\\' && m_p < m_end) {
            // \bin data is raw and may hold braces, so it is jumped over by its length. The digit
            // or minus sign must follow at once, so a longer word that starts with bin does not
            // match.
            if (m_p[0] == 'b' && m_end - m_p > 3 && m_p[1] == 'i' && m_p[2] == 'n' &&
                (m_p[3] == '-' || (m_p[3] >= '0' && m_p[3] <= '9'))) {
                m_p += 3;
                bool has = false;
                int n = 0;
                readNumber(has, n);
                if (n < 0 || n > m_end - m_p) {
                    fail(QStringLiteral("\\bin of %1 bytes runs past the end of the file").arg(n));
                    return;
                }
                m_p += n;
            } else {
                // Steps over the escaped character, so \{ and \} do not change the depth.
                ++m_p;
            }
        }
    }
    // End of file inside a skipped group: run() reports the unclosed groups.
}

// Reads the number after a control word. Without digits hasParam is false and param is 0, which
// many keywords then take as their value.
bool Parser::readNumber(bool &hasParam, int &param)
{
    bool negative = false;
    if (m_p < m_end && *m_p == '-') {
        negative = true;
        ++m_p;
    }
    qint64 v = 0;
    int digits = 0;
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
        // Digits beyond the tenth are read but not added, so the qint64 cannot overflow; the
        // result is then limited to the int range.
        if (digits < 10)
            v = v * 10 + (*m_p - '0');
        ++digits;
        ++m_p;
    }
    hasParam = digits > 0;
    v = std::min<qint64>(v, std::numeric_limits<int>::max());
    param = int(negative ? -v : v);
    // One space ends a control word and is not text; a second one is.
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    return hasParam;
}

// Routes a byte written as itself to the current destination. In text, raw control characters
// other than tab are dropped.
void Parser::textByte(unsigned char c)
{
    State &s = st();
    switch (s.dest) {
    case Dest::Text:
    case Dest::Collect:
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        if (m_dropPlaceholder) {
            m_dropPlaceholder = false;
            if (c == 0xAC)
                return;
        }
        if (c < 0x20 && c != '\t')
            return;
        m_bytes.append(char(c));
        return;
    case Dest::FontTable:
        if (c == ';') {
            m_fontName.append(char(c));
            finishFont();
        } else if (m_fontNumber >= 0) {
            m_fontName.append(char(c));
        }
        return;
    case Dest::ColorTable:
        if (c == ';') {
            // An empty entry, usually the first, means the default colour. If at least one
            // component was given, the missing ones count as 0.
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.append(QColor());
            else
                m_colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                       std::clamp(m_blue, 0, 255)));
            m_red = m_green = m_blue = -1;
            m_formatCache.clear();
        }
        return;
    case Dest::Pict:
        // Spaces and line breaks between the digits are allowed; other characters that are not hex
        // digits spoil the picture.
        if (isHex(char(c)))
            m_pictHex.append(char(c));
        else if (c > ' ')
            m_pictBroken = true;
        return;
    case Dest::NeXTGraphic:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::Pn:
        return;
    }
}

// Routes a byte written as \'xx. Unlike textByte() it keeps control characters, since they were
// escaped on purpose and may be part of a longer sequence.
void Parser::hexByte(unsigned char c)
{
    if (st().dest != Dest::Text && st().dest != Dest::Collect) {
        textByte(c);
        return;
    }
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    if (m_dropPlaceholder) {
        m_dropPlaceholder = false;
        if (c == 0xAC)
            return;
    }
    m_bytes.append(char(c));
}

// Handles a backslash followed by a character that is not a letter. The \' case does not flush, so
// the bytes of one character written as several escapes stay together in m_bytes.
void Parser::controlSymbol(char c)
{
    switch (c) {
    case '\'': {
        if (m_end - m_p >= 2 && isHex(m_p[0]) && isHex(m_p[1])) {
            const int v = hexValue(m_p[0]) << 4 | hexValue(m_p[1]);
            m_p += 2;
            hexByte((unsigned char)v);
        } else {
            // Broken escape: drop it and go on with the text after it.
            m_result.warnings << QStringLiteral("broken \\' escape skipped");
            // A broken escape still counts as one fallback character.
            if (m_skipFallback > 0)
                --m_skipFallback;
        }
        return;
    }
    case '\\':
    case '{':
    case '}':
        if (st().dest != Dest::Text && st().dest != Dest::Collect) {
            textByte((unsigned char)c);
        } else if (m_skipFallback > 0) {
            --m_skipFallback;
        } else {
            // The brace or backslash goes straight into the text, so bytes before it must be
            // decoded first to keep the order.
            flushBytes();
            m_dropPlaceholder = false;
            appendUnit(QLatin1Char(c));
        }
        return;
    case '*':
        // Remembered until the next control word: a group that starts with \* and an unknown word
        // is skipped whole.
        m_ignorable = true;
        return;
    default:
        break;
    }
    flushBytes();
    m_dropPlaceholder = false;
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    if (st().dest != Dest::Text)
        return;
    switch (c) {
    case '\n':
    case '\r':
        paragraphBreak();
        return;
    case '~':
        appendUnit(QChar(0x00A0));
        return;
    case '_':
        appendUnit(QChar(0x2011));
        return;
    case '-':
        return; // optional hyphen
    default:
        return; // \| \: and others carry no text
    }
}

// Words that only mean something inside the list tables or an old-style \pn group.
bool Parser::listKeyword(Kw kw, bool hasParam, int param)
{
    State &s = st();
    switch (s.dest) {
    case Dest::ListTable:
        // The limits keep a broken table from growing without end. Nine levels match the range 0
        // to 8 that \ilvl is clamped to.
        if (kw == Kw::List && m_listDefs.size() < 10000)
            m_listDefs.emplace_back();
        else if (kw == Kw::Listlevel && !m_listDefs.empty() && m_listDefs.back().levels.size() < 9)
            m_listDefs.back().levels.emplace_back();
        else if (kw == Kw::Levelnfc && !m_listDefs.empty() && !m_listDefs.back().levels.empty())
            m_listDefs.back().levels.back().nfc = param;
        else if (kw == Kw::Listid && !m_listDefs.empty())
            m_listDefs.back().id = param;
        else if (kw == Kw::Levelmarker) {
            // The marker text goes to the collector until this group closes; finishCollect() then
            // stores it in the level added last.
            s.dest = Dest::Collect;
            s.collect = CollectFor::LevelMarker;
            m_collected.clear();
        }
        // Every word is used up here, known or not, so indents and fonts inside the list table do
        // not change the paragraph being read.
        return true;
    case Dest::ListOverrideTable:
        if (kw == Kw::Listoverride)
            m_overrideListId = 0;
        else if (kw == Kw::Listid)
            m_overrideListId = param;
        else if (kw == Kw::Ls && m_overrides.size() < 10000)
            m_overrides.insert(param, m_overrideListId);
        return true;
    case Dest::Pn:
        switch (kw) {
        case Kw::Pnlvlblt:
            m_pnStyle = QTextListFormat::ListDisc;
            break;
        case Kw::Pnlvlbody:
        case Kw::Pndec:
            m_pnStyle = QTextListFormat::ListDecimal;
            break;
        case Kw::Pnlvl:
            // \pnlvl counts from 1 and Qt's level here from 0: \pnlvl3 gives 2.
            m_pnLevel = std::clamp(hasParam ? param - 1 : 0, 0, 8);
            break;
        case Kw::Pnlcltr:
            m_pnStyle = QTextListFormat::ListLowerAlpha;
            break;
        case Kw::Pnucltr:
            m_pnStyle = QTextListFormat::ListUpperAlpha;
            break;
        case Kw::Pnlcrm:
            m_pnStyle = QTextListFormat::ListLowerRoman;
            break;
        case Kw::Pnucrm:
            m_pnStyle = QTextListFormat::ListUpperRoman;
            break;
        default:
            break;
        }
        return true;
    default:
        return false;
    }
}

void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    const auto it = keywords().find(word);
    const Kw kw = it == keywords().end() ? Kw::Unknown : it->second;
    const bool firstInGroup = m_groupStart;
    m_groupStart = false;
    flushBytes();
    m_dropPlaceholder = false;
    State &s = st();

    // Tested before everything else, because the raw data must be jumped over in any state;
    // otherwise its bytes would be read as RTF.
    if (kw == Kw::Bin) {
        if (!hasParam || param < 0 || param > m_end - m_p) {
            fail(QStringLiteral("\\bin of %1 bytes runs past the end of the file").arg(param));
            m_p = m_end;
            return;
        }
        if (s.dest == Dest::Pict)
            m_pictBin.append(m_p, param);
        m_p += param;
        return;
    }
    // A whole control word, number included, stands for one fallback character.
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (kw == Kw::Skip || (ignorable && kw == Kw::Unknown)) {
        // Only a group of its own can be skipped; a stray word at the top level is ignored.
        if (m_stack.size() > 2)
            skipGroup();
        return;
    }
    (void)firstInGroup;
    if (listKeyword(kw, hasParam, param))
        return;
    // Toggles are on without a number or with a non-zero one: \b and \b1 turn bold on, \b0 turns
    // it off.
    const auto flag = [&] { return !hasParam || param != 0; };
    switch (kw) {
    case Kw::Ansi:
        if (!m_ansicpgSeen)
            m_docCodepage = 1252;
        break;
    case Kw::Mac:
        if (!m_ansicpgSeen)
            m_docCodepage = 10000;
        break;
    case Kw::Pc:
        if (!m_ansicpgSeen)
            m_docCodepage = 437;
        break;
    case Kw::Pca:
        if (!m_ansicpgSeen)
            m_docCodepage = 850;
        break;
    case Kw::Ansicpg:
        // A \mac document names Mac Roman's code page 10000 here; both mean the same.
        if (hasParam && param > 0) {
            m_docCodepage = param;
            m_ansicpgSeen = true;
        }
        break;
    case Kw::Deff:
        m_defaultFont = param;
        break;
    case Kw::Fonttbl:
        s.dest = Dest::FontTable;
        break;
    case Kw::Colortbl:
        s.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        break;
    case Kw::F:
        // The same word starts an entry inside the font table and selects a font in text. A new
        // entry also ends one that had no ';'.
        if (s.dest == Dest::FontTable) {
            finishFont();
            m_fontNumber = param;
        } else if (s.dest == Dest::Text) {
            s.font = param;
        }
        break;
    case Kw::Fcharset:
        if (s.dest == Dest::FontTable)
            m_pendingFont.charset = param;
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable)
            m_pendingFont.codepage = param;
        break;
    case Kw::Red:
        m_red = param;
        break;
    case Kw::Green:
        m_green = param;
        break;
    case Kw::Blue:
        m_blue = param;
        break;
    case Kw::B:
        s.bold = flag();
        break;
    case Kw::I:
        s.italic = flag();
        break;
    case Kw::Ul:
        s.underline = flag();
        break;
    case Kw::Ulnone:
        s.underline = false;
        break;
    case Kw::Strike:
    case Kw::Striked:
        s.strike = flag();
        break;
    case Kw::Fs:
        if (hasParam && param > 0)
            s.fontSize = std::min(param, maxFontHalfPoints);
        break;
    case Kw::Cf:
        s.fg = param;
        break;
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::Chcbpat:
        s.bg = param;
        break;
    case Kw::Super:
        s.vAlign = 1;
        break;
    case Kw::Sub:
        s.vAlign = -1;
        break;
    case Kw::Nosupersub:
        s.vAlign = 0;
        break;
    case Kw::Up:
        // Without a number the shift is 6 half points, that is 3 pt.
        s.shift = std::clamp(hasParam ? param : 6, -3276, 3276);
        break;
    case Kw::Dn:
        s.shift = -std::clamp(hasParam ? param : 6, -3276, 3276);
        break;
    case Kw::Sl:
        m_sl = std::clamp(param, -32000, 32000);
        break;
    case Kw::Slmult:
        m_slmult = flag();
        break;
    case Kw::Field:
        if (s.dest == Dest::Text) {
            // The index, not the string, is passed on to nested groups, so \fldinst and \fldrslt
            // find the same entry even after the vector has grown.
            s.field = int(m_fieldHrefs.size());
            m_fieldHrefs.emplace_back();
        }
        break;
    case Kw::Fldinst:
        // Needs a group of its own below the document's; otherwise the rest of the document would
        // be collected as an instruction.
        if (s.dest == Dest::Text && m_stack.size() > 2) {
            flushText();
            s.dest = Dest::Collect;
            s.collect = CollectFor::FieldInstruction;
            m_collected.clear();
        }
        break;
    case Kw::Fldrslt:
        // The link target is copied now, so \fldinst must have closed before \fldrslt begins.
        if (s.dest == Dest::Text && s.field >= 0)
            s.href = m_fieldHrefs.at(size_t(s.field));
        break;
    case Kw::Listtable:
        s.dest = Dest::ListTable;
        break;
    case Kw::Listoverridetable:
        s.dest = Dest::ListOverrideTable;
        break;
    case Kw::Ls:
        if (s.dest == Dest::Text)
            m_ls = std::max(0, param);
        break;
    case Kw::Ilvl:
        m_ilvl = std::clamp(param, 0, 8);
        break;
    case Kw::Pn:
        if (s.dest == Dest::Text && m_stack.size() > 2) {
            s.dest = Dest::Pn;
            // A \pn group that names no style is read as a decimal list.
            m_pnStyle = QTextListFormat::ListDecimal;
            m_pnLevel = 0;
        }
        break;
    case Kw::Trowd:
        // A row definition starts afresh, but just at its own nesting level; an outer row's edges
        // stay.
        m_cellx[m_itap].clear();
        m_cellLooks[m_itap].clear();
        m_cellLook = CellLook();
        m_borderSide = -1;
        break;
    case Kw::Cellx:
        if (m_cellx[m_itap].size() < 1000) {
            // Both lists grow together, so index n describes the same cell in each.
            m_cellx[m_itap].append(std::clamp(param, 0, maxCellEdge));
            m_cellLooks[m_itap].append(m_cellLook);
        }
        // Border and padding words come before the \cellx they belong to, so the next cell starts
        // from defaults.
        m_cellLook = CellLook();
        m_borderSide = -1;
        break;
    case Kw::Clbrdrt:
    case Kw::Clbrdrl:
    case Kw::Clbrdrb:
    case Kw::Clbrdrr:
        m_borderSide = int(kw) - int(Kw::Clbrdrt);
        m_cellLook.borders[m_borderSide].set = true;
        break;
    case Kw::OtherBorder:
        // Row and paragraph borders are not kept. Forgetting the side stops their \brdrs, \brdrw
        // and \brdrcf from changing the cell side named last.
        m_borderSide = -1;
        break;
    case Kw::Brdrs:
    case Kw::Brdrnil:
    case Kw::Brdrdot:
    case Kw::Brdrdash:
    case Kw::Brdrdb:
        if (m_borderSide >= 0)
            m_cellLook.borders[m_borderSide].style = int(kw) - int(Kw::Brdrs);
        break;
    case Kw::Brdrw:
        if (m_borderSide >= 0)
            m_cellLook.borders[m_borderSide].width = std::clamp(param, 0, 255);
        break;
    case Kw::Brdrcf:
        if (m_borderSide >= 0)
            m_cellLook.borders[m_borderSide].color = std::max(0, param);
        break;
    case Kw::Clvertalt:
    case Kw::Clvertalc:
    case Kw::Clvertalb:
        m_cellLook.vAlign = int(kw) - int(Kw::Clvertalt);
        break;
    case Kw::Clpadl:
    case Kw::Clpadt:
    case Kw::Clpadb:
    case Kw::Clpadr:
        m_cellLook.padding[int(kw) - int(Kw::Clpadl)] = std::clamp(param, 0, maxCellEdge);
        break;
    case Kw::Pardeftab:
        m_defaultTab = std::clamp(param, 0, maxCellEdge);
        break;
    case Kw::Intbl:
        flushText(); // text read so far belongs where the paragraph was
        m_intbl = true;
        break;
    case Kw::Itap:
        flushText(); // text read so far belongs where the paragraph was
        m_itap = std::clamp(param, 0, 64);
        // \itap0 means outside all tables, whatever \intbl said before.
        if (m_itap == 0)
            m_intbl = false;
        break;
    case Kw::Cell:
    case Kw::Nestcell:
        if (s.dest == Dest::Text)
            endCell();
        break;
    case Kw::Row:
        if (s.dest == Dest::Text)
            endRow(false);
        break;
    case Kw::Nestrow:
        if (s.dest == Dest::Text)
            endRow(true);
        break;
    case Kw::Plain: {
        const State keep = s;
        s = State();
        s.dest = keep.dest;
        s.uc = keep.uc;
        // closeGroup() reads these two flags; if \plain cleared them, the picture or attachment
        // would not be finished.
        s.nextGraphicGroup = keep.nextGraphicGroup;
        s.pictGroup = keep.pictGroup;
        break;
    }
    case Kw::Pard:
        // The paragraph mark has not come yet, but \intbl and \itap are reset below, and
        // flushText() places the text by them.
        flushText(); // text read so far belongs where the paragraph was
        m_block = QTextBlockFormat();
        m_tabs.clear();
        m_defaultTab = -1;
        m_sl = 0;
        m_slmult = false;
        m_ls = m_ilvl = 0;
        m_pnActive = false;
        m_intbl = false;
        m_itap = 1;
        break;
    case Kw::Ql:
    case Kw::Qnatural:
        m_block.setAlignment(Qt::AlignLeft);
        break;
    case Kw::Qc:
        m_block.setAlignment(Qt::AlignHCenter);
        break;
    case Kw::Qr:
        m_block.setAlignment(Qt::AlignRight);
        break;
    case Kw::Qj:
        m_block.setAlignment(Qt::AlignJustify);
        break;
    case Kw::Li:
        m_block.setLeftMargin(param / 20.0);
        break;
    case Kw::Ri:
        m_block.setRightMargin(param / 20.0);
        break;
    case Kw::Fi:
        m_block.setTextIndent(param / 20.0);
        break;
    case Kw::Sb:
        m_block.setTopMargin(param / 20.0);
        break;
    case Kw::Sa:
        m_block.setBottomMargin(param / 20.0);
        break;
    case Kw::Tx:
        if (m_tabs.size() < 1000)
            m_tabs.append(QTextOption::Tab(param / 20.0, QTextOption::LeftTab));
        break;
    case Kw::Par:
    case Kw::Sect:
    case Kw::Page:
        if (s.dest == Dest::Text)
            paragraphBreak();
        break;
    case Kw::Line:
        if (s.dest == Dest::Text)
            appendUnit(QChar::LineSeparator);
        break;
    case Kw::Tab:
        if (s.dest == Dest::Text)
            appendUnit(QLatin1Char('\t'));
        break;
    case Kw::Uc:
        if (hasParam && param >= 0)
            s.uc = std::min(param, 16);
        break;
    case Kw::U:
        if (hasParam) {
            const int v = param < 0 ? param + 65536 : param;
            if ((s.dest == Dest::Text || s.dest == Dest::Collect) && v >= 0 && v <= 0xFFFF &&
                v != 0xFFFC)
                appendUnit(QChar(char16_t(v)));
            m_skipFallback = s.uc;
        }
        break;
    case Kw::Pict:
        s.dest = Dest::Pict;
        s.pictGroup = true;
        break;
    case Kw::Pngblip:
        m_pictPng = true;
        break;
    case Kw::Jpegblip:
        m_pictJpeg = true;
        break;
    case Kw::Picw:
        m_picw = param;
        break;
    case Kw::Pich:
        m_pich = param;
        break;
    case Kw::Picwgoal:
        m_picwGoal = param;
        break;
    case Kw::Pichgoal:
        m_pichGoal = param;
        break;
    case Kw::Picscalex:
        // A zero or negative scale is ignored, as it would leave the picture without a size.
        if (param > 0)
            m_scaleX = param;
        break;
    case Kw::Picscaley:
        if (param > 0)
            m_scaleY = param;
        break;
    case Kw::NeXTGraphic:
        if (s.dest == Dest::Text && m_stack.size() > 1) {
            // The attachment's look is the one in force around its inner group.
            s.dest = Dest::NeXTGraphic;
            // closeGroup() sees this flag and inserts the attachment once \width and \height have
            // been read.
            s.nextGraphicGroup = true;
            readNeXTName();
        }
        break;
    case Kw::Width:
        if (s.dest == Dest::NeXTGraphic)
            m_nextWidth = param;
        break;
    case Kw::Height:
        if (s.dest == Dest::NeXTGraphic)
            m_nextHeight = param;
        break;
    case Kw::Emdash:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2014));
        break;
    case Kw::Endash:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2013));
        break;
    case Kw::Bullet:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2022));
        break;
    case Kw::Lquote:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2018));
        break;
    case Kw::Rquote:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2019));
        break;
    case Kw::Ldblquote:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x201C));
        break;
    case Kw::Rdblquote:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x201D));
        break;
    case Kw::Emspace:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2003));
        break;
    case Kw::Enspace:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2002));
        break;
    case Kw::Qmspace:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x2005));
        break;
    case Kw::Zwj:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x200D));
        break;
    case Kw::Zwnj:
        if (s.dest == Dest::Text)
            appendUnit(QChar(0x200C));
        break;
    default:
        break;
    }
}

// Checks the start, clears the document and reads until the document's group closes or an error is
// set. The document is untouched when the start is wrong; a later error leaves the part read so
// far in it. Text after the last closing brace is ignored.
ReadResult Parser::run()
{
    const char *start = m_p;
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
    if (m_end - m_p < 5 || memcmp(m_p, "{\\rtf", 5) != 0) {
        m_result.error = QStringLiteral("not an RTF text (it does not start with {\\rtf)");
        return m_result;
    }
    (void)start;
    // Cleared inside the edit, so that a view's layout sees one change that fills a new
    // document and lays it out step by step instead of all at once.
    m_cursor = QTextCursor(m_doc);
    m_cursor.beginEditBlock();
    m_doc->clear();
    m_stack.reserve(64);
    // Two entries: the lower one keeps st() valid after the document's group is popped, and a
    // stack of one entry means the document has ended.
    m_stack.push_back(State()); // outside every group
    ++m_p;
    m_stack.push_back(State()); // the document's group
    m_groupStart = true;
    m_textLook = st();

    bool closed = false;
    while (m_p < m_end && m_result.error.isEmpty()) {
        const char c = *m_p++;
        if (c == '{') {
            openGroup();
        } else if (c == '}') {
            closeGroup();
            if (m_stack.size() <= 1) {
                closed = true;
                break;
            }
        } else if (c == '\\') {
            if (m_p >= m_end)
                break;
            const char n = *m_p;
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                const char *w = m_p;
                // A control word ends after 32 letters at most; letters after that are read as
                // text.
                while (m_p < m_end &&
                       ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')) &&
                       m_p - w < 32)
                    ++m_p;
                const std::string_view word(w, size_t(m_p - w));
                bool has = false;
                int param = 0;
                readNumber(has, param);
                controlWord(word, has, param);
                if (m_stack.size() <= 1) { // a skipped group closed the document
                    closed = true;
                    break;
                }
            } else {
                ++m_p;
                m_groupStart = false;
                controlSymbol(n);
            }
        } else if (c == '\n' || c == '\r') {
            // Raw line breaks carry no meaning in RTF. They neither use up a fallback character
            // nor clear the placeholder flag.
            continue;
        } else {
            m_groupStart = false;
            // The fast way is open just when no byte needs a check of its own; a pending fallback,
            // a placeholder or a control character goes through textByte().
            if (st().dest == Dest::Text && m_skipFallback == 0 && !m_dropPlaceholder &&
                (unsigned char)c >= 0x20) {
                // A run of plain text bytes goes in at once, up to the next special one.
                const char *runEnd = m_p;
                while (runEnd < m_end && (unsigned char)*runEnd >= 0x20 && *runEnd != '\\' &&
                       *runEnd != '{' && *runEnd != '}')
                    ++runEnd;
                m_bytes.append(m_p - 1, runEnd - m_p + 1);
                m_p = runEnd;
            } else {
                textByte((unsigned char)c);
            }
        }
    }
    if (!m_result.error.isEmpty()) {
        // The edit block opened above must be closed on this way out too.
        m_cursor.endEditBlock();
        return m_result;
    }
    if (!closed) {
        m_result.warnings << QStringLiteral("the text ends before all its groups are closed");
        // Closing the open groups in the normal way completes whatever font, link or picture they
        // were gathering.
        while (m_stack.size() > 1)
            closeGroup();
    }
    flushBytes();
    flushText();
    // A row that has ended has no more content for the table, so the last paragraph belongs behind
    // it.
    if (!m_tables.empty() && m_tables.back().rowEnded) {
        while (!m_tables.empty())
            leaveTable();
    }
    // The last paragraph often has no \par after it, so its properties are applied here.
    if (m_tables.empty())
        applyBlockFormat();
    if (m_flattened)
        m_result.warnings << QStringLiteral(
                                 "tables nested more than %1 deep are shown as paragraphs of "
                                 "the table around them")
                                 .arg(maxTableNesting);
    m_cursor.endEditBlock();
    // Set on this path only, so a result with an error never gets it here.
    m_result.ok = true;
    return m_result;
}

} // namespace

// Makes a fresh parser for each call, so no fonts, lists or names carry over from one text to the
// next.
ReadResult readRtf(const QByteArray &data, QTextDocument *doc, const AttachmentLoader &loader)
{
    Parser parser(data, doc, loader);
    return parser.run();
}

} // namespace rtf
