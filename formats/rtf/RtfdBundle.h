// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/rtf/RtfWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// RTFD bundles: a folder NAME.rtfd holding TXT.rtf and one file per attachment.
//
// Writing replaces the bundle as a whole. The new bundle is built in the sibling folder
// "NAME.rtfd.new" (attachments first, then TXT.rtf written as TXT.rtf.part and renamed, every
// file and the folder fsync'ed), then swapped in: with one atomic renameat2(RENAME_EXCHANGE)
// where the file system has it, else by renaming the old bundle to "NAME.rtfd.old" and the new
// one into place. The leftover folder is then removed. A crash at any moment therefore leaves
// a whole bundle under one of three names, and a "NAME.rtfd.new" is whole exactly when it
// holds TXT.rtf.
//
// Reading finds the bundle the same way: NAME.rtfd when it exists; when it does not (a crash
// between the two renames), the whole "NAME.rtfd.new", else "NAME.rtfd.old". The next write
// first moves such a leftover back to NAME.rtfd, then removes stale .new/.old folders.
namespace rtf {

struct BundleResult
{
    bool ok = false;
    bool notFound = false; // reading: nothing under the path (a first start, not a fault)
    QString error;         // set when !ok: what failed and why
    QStringList warnings;  // reading: parts skipped (missing or unsafe attachments, ...)
    QString readFrom;      // reading: the folder or file actually read
};

// Reads a bundle folder or a bare .rtf file into doc, replacing its content. Attachment names
// that would lead outside the bundle, and entries that are not regular files (symbolic links
// included), are skipped with a warning. On failure doc may hold part of the text: read into
// a scratch document when the old content must survive.
BundleResult readRtfd(const QString &path, QTextDocument *doc);

// Writes doc as the bundle at path, atomically as described above. When path is a symbolic
// link, the bundle it points to is the one replaced and the link is kept. On failure the previous
// bundle is left as it was and the error says why.
BundleResult writeRtfd(const QTextDocument *doc, const QString &path);

// writeRtfd in two halves, so that the file work can leave the GUI thread: takeSnapshot reads
// the document (the RTF text and the attachments to store; the attachments' bytes are shared,
// not copied) and must run on the document's thread; writeSnapshot does everything else and
// touches no Qt object but the snapshot, so it runs on any thread. Two writeSnapshot calls for
// the same path must not overlap.
struct BundleSnapshot
{
    QByteArray text;
    QList<WrittenAttachment> attachments;
};
BundleSnapshot takeSnapshot(const QTextDocument *doc);
BundleResult writeSnapshot(const BundleSnapshot &snapshot, const QString &path);

} // namespace rtf
