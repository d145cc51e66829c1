// The window mode's message boxes: the Qt box shown when no test answers, and answering them in tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "ui/common/UMessageBox.h"

namespace {

// What the live QMessageBox showed, copied before the box closes so the test can check it
// afterwards.
struct TShownBox {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title;
    QString Text;
    QString Details;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    QWidget* Parent = nullptr;
    QPixmap Picture;
};

// Shows the box, notes what the Qt box looked like and answers it with the key.
bool ShowAndPress(const TMessageBox& request, Qt::Key key, TShownBox& shown, QWidget* parent = nullptr) {
    // The zero-delay timer runs inside the modal box's event loop, after ShowMessageBox has opened
    // it; capturing by reference is sound because ShowMessageBox blocks until the box closes.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An ASSERT inside this void lambda ends only the lambda, not the test.
        ASSERT_NE(box, nullptr) << "no message box";
        shown = {box->icon(),
                 box->windowTitle(),
                 box->text(),
                 box->detailedText(),
                 box->standardButtons(),
                 box->standardButton(box->defaultButton()),
                 box->parentWidget(),
                 box->grab()};
        QTest::keyClick(box, key);
        // When the key did not close the box, done(-1) closes it so that ShowMessageBox returns
        // instead of waiting forever.
        if (box->isVisible()) box->done(-1);
    });
    return ShowMessageBox(request, parent);
}

}  // namespace

// Return must always accept the box. Escape gives true for boxes with only an Ok button and false
// for questions, so escaping a question never counts as a yes.
TEST(MessageBoxTest, QtBoxShowsTheKindAndItsButtonsEnterAcceptsEscapeRefuses) {
    TestApplication();
    using B = QMessageBox;
    struct Case {
        TMessageBox request;
        B::Icon icon;
        B::StandardButtons buttons;
        B::StandardButton yes;
        bool escapeAnswer;
    } cases[] = {
        {{.Kind = TMessageKind::Information, .Text = "Done."}, B::Information, B::Ok, B::Ok, true},
        {{.Kind = TMessageKind::Warning, .Text = "Careful."}, B::Warning, B::Ok, B::Ok, true},
        {{.Kind = TMessageKind::Error, .Text = "Broken."}, B::Critical, B::Ok, B::Ok, true},
        {{.Kind = TMessageKind::Question, .Text = "Drop table T?", .Buttons = TMessageButtons::OkCancel},
         B::Question,
         B::Ok | B::Cancel,
         B::Ok,
         false},
        {{.Kind = TMessageKind::Question, .Text = "Save?", .Buttons = TMessageButtons::YesNo},
         B::Question,
         B::Yes | B::No,
         B::Yes,
         false},
    };
    for (const Case& c : cases) {
        std::string what = c.request.Text.toStdString();
        TShownBox shown;
        EXPECT_TRUE(ShowAndPress(c.request, Qt::Key_Return, shown)) << what;
        EXPECT_EQ(shown.Icon, c.icon) << what;
        // With no Title in the request, the box takes the application's display name.
        EXPECT_EQ(shown.Title, QApplication::applicationDisplayName()) << what;
        EXPECT_EQ(shown.Text, c.request.Text);
        EXPECT_EQ(shown.Buttons, c.buttons) << what;
        EXPECT_EQ(shown.Default, c.yes) << what;
        EXPECT_EQ(ShowAndPress(c.request, Qt::Key_Escape, shown), c.escapeAnswer) << what;
    }
}

TEST(MessageBoxTest, QtBoxTakesTitleDetailsParentAndPlainLineBreaks) {
    TestApplication();
    QWidget window;
    TShownBox shown;
    ShowAndPress({.Kind = TMessageKind::Error,
                  .Text = "The window failed to open.\r\nPlease write to us.",
                  .Title = "System Error",
                  .Details = "log lines"},
                 Qt::Key_Return, shown, &window);
    EXPECT_EQ(shown.Title, "System Error");
    // The request's "\r\n" must arrive as a single "\n" in the box text.
    EXPECT_EQ(shown.Text, "The window failed to open.\nPlease write to us.");
    EXPECT_EQ(shown.Details, "log lines");
    EXPECT_EQ(shown.Parent, &window);
    // Saves the grabbed picture of the box under the name "error-dialog".
    Screenshot(shown.Picture, "error-dialog");
}

TEST(MessageBoxTest, ARecorderAnswersUntilItGoesThenTheOneBeforeItAgain) {
    // Recorders stack: while inner lives it answers false and records the messages; after it is
    // destroyed, outer answers true again and records only what comes later.
    TMessageBoxRecorder outer(true);
    {
        TMessageBoxRecorder inner(false);
        EXPECT_FALSE(ConfirmYesNo("Save changed session now?"));
        ShowError("Please select a task.");
        EXPECT_EQ(inner.Texts(),
                  (std::vector<std::string>{"Save changed session now?", "Please select a task."}));
        EXPECT_EQ(inner.Kinds(), (std::vector<TMessageKind>{TMessageKind::Question, TMessageKind::Error}));
        // Shown keeps every request, so the buttons that were asked for can be checked as well as
        // the texts.
        EXPECT_EQ(inner.Shown[0].Buttons, TMessageButtons::YesNo);
    }
    EXPECT_TRUE(ConfirmOkCancel("Drop table T?"));
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"Drop table T?"});
    EXPECT_EQ(outer.Shown[0].Buttons, TMessageButtons::OkCancel);
}
