/*
 * Shows the wizards' messages and yes/no questions in message boxes, or hands them to the handler
 * set with SetWizardPromptHandler, which then answers in their place.
 */
#include "ui/wizard/UWizardMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TWizardPromptHandler& Handler() {
    static TWizardPromptHandler handler;
    return handler;
}

bool Prompt(const TWizardPrompt& prompt) {
    if (Handler()) return Handler()(prompt);
    QWidget* parent = QApplication::activeWindow();
    // Windows line breaks become plain newlines before the text reaches the box.
    QString text = QString(prompt.Text).replace("\r\n", "\n");
    if (prompt.Kind == TWizardPrompt::Message) {
        QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
        return true;
    }
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

TWizardPromptHandler SetWizardPromptHandler(TWizardPromptHandler handler) {
    // Swapping leaves the new handler installed and the old one in handler, which is returned.
    std::swap(Handler(), handler);
    return handler;
}

void ShowWizardMessage(const QString& text) {
    Prompt({TWizardPrompt::Message, text});
}

bool AskWizardQuestion(const QString& text) {
    return Prompt({TWizardPrompt::Question, text});
}
