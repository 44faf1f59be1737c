// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/EditorSession.h"

#include "common/Drawer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives an editor session with real widgets and checks what it leaves behind when it opens and
// closes. The rig wires the session to a drawer, a title, a button and a name field, and its
// callbacks play the page's part: one clears the field, one drops the edited record. Each test
// opens the session through prepareEdit or prepareNew, closes or inspects it, then reads the
// widgets and the rig's counters.
struct SessionRig
{
    Drawer drawer;
    QLabel title{QStringLiteral("New item:")};
    QPushButton button{QStringLiteral("Add")};
    QLineEdit name;
    // Declared after the widgets whose addresses it is given, so it is destroyed before them.
    EditorSession session{{QStringLiteral("New item:"), QStringLiteral("Add"),
                           QStringLiteral("Edit item:"), QStringLiteral("Update")}};
    int forgotten = 0;
    const int *edited = nullptr; // stands in for the controller's objectBeingEdited
    int record = 7;

    SessionRig()
    {
        session.drawer = &drawer;
        session.title = &title;
        session.startButton = &button;
        session.nameField = &name;
        // Both callbacks capture this, so a rig must stay where it was built; a copy's callbacks
        // would still act on the first one.
        session.clearFields = [this] { name.setText(QString()); };
        session.forgetItem = [this] {
            ++forgotten;
            edited = nullptr;
        };
    }

    // A failed ASSERT_TRUE returns from this helper only, not from the calling test.
    void edit()
    {
        ASSERT_TRUE(session.prepareEdit(true, [this] {
            edited = &record;
            name.setText(QStringLiteral("PCR"));
        }));
    }
};

// Every way out of edit mode drops the edited record and puts the new-item texts back;
// closing a new-item editor leaves the texts alone.
TEST(EditorSession, LeavingEditModeForgetsTheRecordWhicheverWayTheEditorCloses)
{
    SessionRig rig;
    // With the editor open, prepareNew and prepareEdit close it and return false instead of
    // opening another, so they count as ways out too.
    const std::function<void(EditorSession &)> closers[] = {
        [](EditorSession &s) { s.cancel(); },
        [](EditorSession &s) { EXPECT_FALSE(s.prepareNew()); },
        [](EditorSession &s) { EXPECT_FALSE(s.prepareEdit(true, {})); },
        [](EditorSession &s) { s.doubleClicked([] { FAIL() << "an open editor only closes"; }); },
    };
    for (const auto &close : closers) {
        rig.edit();
        EXPECT_EQ(rig.edited, &rig.record);
        EXPECT_EQ(rig.title.text(), QStringLiteral("Edit item:"));
        EXPECT_TRUE(rig.button.isEnabled());
        // Zeroed after opening, so the count of 1 below covers the closing alone.
        rig.forgotten = 0;
        close(rig.session);
        EXPECT_FALSE(rig.drawer.isOpen());
        EXPECT_FALSE(rig.session.isEditing());
        EXPECT_EQ(rig.edited, nullptr);
        EXPECT_EQ(rig.forgotten, 1);
        EXPECT_EQ(rig.title.text(), QStringLiteral("New item:"));
        EXPECT_EQ(rig.button.text(), QStringLiteral("Add"));
        EXPECT_FALSE(rig.button.isEnabled());
        EXPECT_TRUE(rig.name.text().isEmpty());
    }

    // A new item: nothing is being edited, and the title line is not the session's to set.
    rig.title.setText(QStringLiteral("as the form left it"));
    // Set by hand, so the null seen below shows that prepareNew itself forgets the item.
    rig.edited = &rig.record;
    ASSERT_TRUE(rig.session.prepareNew());
    EXPECT_TRUE(rig.drawer.isOpen());
    EXPECT_EQ(rig.edited, nullptr);
    rig.session.cancel();
    EXPECT_EQ(rig.title.text(), QStringLiteral("as the form left it"));
}

TEST(EditorSession, ANewItemOpensWithTheNameFieldSelected)
{
    SessionRig rig;
    // Leaves text behind instead of clearing it, because an empty field would have no selection to
    // compare.
    rig.session.clearFields = [&rig] { rig.name.setText(QStringLiteral("left over")); };
    rig.name.deselect();
    ASSERT_TRUE(rig.session.prepareNew());
    EXPECT_EQ(rig.name.selectedText(), QStringLiteral("left over"));
}

} // namespace
