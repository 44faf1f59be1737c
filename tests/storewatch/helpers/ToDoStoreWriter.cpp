// SPDX-License-Identifier: GPL-3.0-or-later
// A second program on the same data folder: writes the to-do store with the given names, as
// a sync client or another machine would, and exits.
//
//   ToDoStoreWriter NAME...
#include "common/ItemStore.h"
#include "common/StoreArchive.h"
#include "todos/ToDo.h"

#include <QCoreApplication>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ItemStore<ToDo> store(QStringLiteral("Current ToDos.corvantimble"));
    const CalendarDate first = CalendarDate::fromFields(2024, 3, 1, 9, 0, 0, QTimeZone::utc());
    for (int i = 1; i < argc; ++i) {
        auto toDo = std::make_unique<ToDo>();
        toDo->setName(QString::fromLocal8Bit(argv[i]));
        toDo->setPriority(QStringLiteral("High"));
        toDo->setEntrydate(first.addingTimeInterval(i));
        store.insert(first.addingTimeInterval(i), std::move(toDo));
    }
    return store.store() ? 0 : 1;
}
