// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectFixture.h"

#include "common/ProjectPopUp.h"
#include "common/StoreArchive.h"
#include "formats/typedstream/TypedStream.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <vector>

namespace {

// Qt's message handler is a plain function that cannot capture the fixture, so the lines live in a
// static. It is shared by all tests in the process, which is why SetUp() and restart() empty it.
QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

// Records the bare text of messages of every type. While it is installed they are not passed on to
// the previous handler.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logLines() << message;
}

} // namespace

// Both recorders are in place before any list exists, since a ProjectList already loads, stores
// and may report a failure while it is being constructed.
void ProjectTest::SetUp()
{
    AppTest::SetUp();
    logLines().clear();
    m_previousHandler = qInstallMessageHandler(recordMessage);
    StoreFile::setFailureReporter([this](const QString &m) { reported << m; });
}

// The window goes before the list it points to. The reporter captures this fixture, so it is
// cleared before the fixture is destroyed, but after the objects that may still report through it.
void ProjectTest::TearDown()
{
    window.reset();
    projects.reset();
    StoreFile::setFailureReporter({});
    qInstallMessageHandler(m_previousHandler);
    AppTest::TearDown();
}

// The list comes first because the window and the pop-ups are given a plain pointer to it. When a
// window already exists use restart(): assigning a new list here would destroy the old one under
// that window.
void ProjectTest::start()
{
    projects = std::make_unique<ProjectList>();
    window = std::make_unique<ProjectsWindow>(projects.get());
    controller = window->controller();
    for (QComboBox *popUp : {&experimentProject, &toDoProject, &reminderProject})
        ProjectPopUp::bind(popUp, projects.get());
    window->show();
}

void ProjectTest::restart()
{
    window.reset();
    projects.reset();
    // Cleared between the old objects and the new ones, so that the log describes the new start
    // alone. The contents of `reported` are kept.
    logLines().clear();
    start();
}

QString ProjectTest::storePath() const
{
    return dataFile(QStringLiteral("Projectlist.corvantimble"));
}

// Decodes the file without going through ProjectList, so a test sees what is on disk and not what
// the list believes it stored. An empty list and no value are different answers: the first is a
// readable file without names.
std::optional<QStringList> ProjectTest::storedList() const
{
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    ts::FlatArchive archive;
    // readArchive() returns an error text, and an empty one means success.
    if (!ts::readArchive(bytes, archive).isEmpty())
        return std::nullopt;
    // The references point into `archive`, which therefore has to stay alive until the names have
    // been copied out.
    const ts::FlatRef root{&archive, archive.rootObject()};
    // What the original platform wrote: a mutable array of strings.
    if (!root.isClass("NSMutableArray"))
        return std::nullopt;
    QStringList names;
    for (const ts::FlatRef &item : ts::readArray(root).value_or(std::vector<ts::FlatRef>{})) {
        const std::optional<QString> name = ts::readString(item);
        if (!name)
            return std::nullopt;
        names << *name;
    }
    return names;
}

// Returns void because ASSERT_TRUE requires it. A failure ends this function and marks the test as
// failed, but the calling test runs on.
void ProjectTest::writeStoredList(const QStringList &names) const
{
    ASSERT_TRUE(
        StoreFile(QStringLiteral("Projectlist.corvantimble")).write(encodeStringList(names)));
}

// False also when there was no file, so asserting the result proves that a store file existed up
// to this point.
bool ProjectTest::removeStoreFile() const
{
    return QFile::remove(storePath());
}

// Reads the cells of the table, so it checks what the window shows, in the order shown, and not
// the list behind it.
QStringList ProjectTest::rows() const
{
    QStringList names;
    for (int r = 0; r < gui().rowCount("projectTableView"); ++r)
        names << gui().cellAt("projectTableView", r, 0);
    return names;
}

int ProjectTest::selectedRow() const
{
    return gui().selectedRow("projectTableView");
}

void ProjectTest::clickRow(int row)
{
    gui().clickCell("projectTableView", row);
}

void ProjectTest::clickAdd()
{
    gui().click("projectAddButton");
}

void ProjectTest::clickDelete()
{
    gui().click("projectDeleteButton");
}

void ProjectTest::renameRow(int row, const QString &text)
{
    gui().editCell("projectTableView", row, text);
}

QStringList ProjectTest::items(const QComboBox &popUp)
{
    QStringList titles;
    for (int i = 0; i < popUp.count(); ++i)
        titles << popUp.itemText(i);
    return titles;
}

// Matched by prefix, because the logged line goes on with the path of the store file.
QStringList ProjectTest::storeLines() const
{
    QStringList lines;
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("Storing projectlist")))
            lines << line;
    }
    return lines;
}

// Counts whole lines equal to `line`. The beginning of a longer message gives 0; use storeLines()
// for the "Storing" lines, which end in a path.
int ProjectTest::logCount(const QString &line) const
{
    return int(logLines().count(line));
}
