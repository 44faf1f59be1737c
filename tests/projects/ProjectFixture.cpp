#include "ProjectFixture.h"

#include "common/StoreArchive.h"
#include "common/typedstream/TypedStream.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <vector>

namespace {

QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logLines() << message;
}

} // namespace

void ProjectTest::SetUp()
{
    AppTest::SetUp();
    logLines().clear();
    m_previousHandler = qInstallMessageHandler(recordMessage);
    StoreFile::setFailureReporter([this](const QString &m) { reported << m; });
}

void ProjectTest::TearDown()
{
    window.reset();
    controller.reset();
    StoreFile::setFailureReporter({});
    qInstallMessageHandler(m_previousHandler);
    AppTest::TearDown();
}

void ProjectTest::start()
{
    controller = std::make_unique<ProjectController>();
    window = std::make_unique<ProjectsWindow>();
    window->connectController(controller.get());
    controller->experimentProject = &experimentProject;
    controller->toDoProject = &toDoProject;
    controller->reminderProject = &reminderProject;
    controller->awakeFromNib();
    window->show();
}

void ProjectTest::restart()
{
    window.reset();
    controller.reset();
    logLines().clear();
    start();
}

QString ProjectTest::storePath() const
{
    return dataFile(QStringLiteral("Projectlist.corvantimble"));
}

std::optional<QStringList> ProjectTest::storedList() const
{
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    ts::FlatArchive archive;
    if (!ts::readArchive(bytes, archive).isEmpty())
        return std::nullopt;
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

void ProjectTest::writeStoredList(const QStringList &names) const
{
    ASSERT_TRUE(
        StoreFile(QStringLiteral("Projectlist.corvantimble")).write(encodeStringList(names)));
}

bool ProjectTest::removeStoreFile() const
{
    return QFile::remove(storePath());
}

QStringList ProjectTest::rows() const
{
    QStringList names;
    const QAbstractItemModel *model = window->projectTableView()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, 0).data().toString();
    return names;
}

int ProjectTest::selectedRow() const
{
    const QModelIndexList selected = window->projectTableView()->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ProjectTest::clickRow(int row)
{
    QTableView *view = window->projectTableView();
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    ASSERT_TRUE(cell.isValid()) << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

void ProjectTest::clickAdd()
{
    QTest::mouseClick(window->projectAddButton(), Qt::LeftButton);
}

void ProjectTest::clickDelete()
{
    QTest::mouseClick(window->projectDeleteButton(), Qt::LeftButton);
}

void ProjectTest::renameRow(int row, const QString &text)
{
    QTableView *view = window->projectTableView();
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor for row " << row;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from a queued call.
    QCoreApplication::processEvents();
}

QStringList ProjectTest::items(const QComboBox &popUp)
{
    QStringList titles;
    for (int i = 0; i < popUp.count(); ++i)
        titles << popUp.itemText(i);
    return titles;
}

QStringList ProjectTest::storeLines() const
{
    QStringList lines;
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("Storing projectlist")))
            lines << line;
    }
    return lines;
}

int ProjectTest::logCount(const QString &line) const
{
    return int(logLines().count(line));
}
