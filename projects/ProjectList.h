// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreFile.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

// The one list of project names that experiments, to-dos and reminders are filed under, as a
// model: the three editors' pop-ups show it and the Projects window edits it. It is kept in
// case-insensitive order and written to "Projectlist.corvantimble" after every change. Items
// keep their project as text, so no change here touches a stored item.
class ProjectList : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr const char *kStoreFileName = "Projectlist.corvantimble";
    static constexpr const char *kNewProjectName = "Untitled project";

    // Loads the list, or starts it with "General" and stores that at once.
    explicit ProjectList(QObject *parent = nullptr);
    ~ProjectList() override;

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    QString storePath() const { return m_file.path(); }

    // Appends "Untitled project", sorts and stores.
    void addProject();
    // Removes the project at that row, sorts and stores; nothing for a row out of range.
    void removeProject(int row);
    // Renames the project at that row, sorts and stores. Exact comparison: a change of letter
    // case is a rename; the same name changes and writes nothing. False when nothing changed.
    bool renameProject(int row, const QString &name);

    // Writes the list; a failure is logged and shown by the store file, the list stays.
    void store();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void sortAndStore();
    void reloadFromFile();

    StoreFile m_file;
    QStringList m_names;
};
