#include "common/ProjectPopUp.h"

#include <QComboBox>

namespace ProjectPopUp {

void selectFirst(QComboBox *popUp)
{
    if (popUp)
        popUp->setCurrentIndex(popUp->count() > 0 ? 0 : -1);
}

void selectTitle(QComboBox *popUp, const QString &title)
{
    if (!popUp)
        return;
    // Exact and case-sensitive: a project that differs only in case is another project.
    int found = -1;
    if (!title.isNull()) {
        for (int i = 0; i < popUp->count(); ++i) {
            if (popUp->itemText(i) == title) {
                found = i;
                break;
            }
        }
    }
    popUp->setCurrentIndex(found);
}

QString selectedTitle(const QComboBox *popUp)
{
    if (!popUp || popUp->currentIndex() < 0)
        return QString();
    QString title = popUp->itemText(popUp->currentIndex());
    // An empty project name is a name: keep it apart from "no project".
    if (title.isNull())
        title = QStringLiteral("");
    return title;
}

} // namespace ProjectPopUp
