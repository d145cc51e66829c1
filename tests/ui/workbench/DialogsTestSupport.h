#pragma once
// Shared set-up of the logon dialog and SQL window tests: a private home, the class sets
// registered, the two database factories published, and the message boxes recorded.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "EmbeddedDatabase.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "base/UAppObjects.h"
#include "db/UDBObjectFactory.h"
#include "schema/SchemaTestClasses.h"
#include "ui/workbench/UDlgPrompts.h"

class DialogsTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        TestApplication();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        CreateEmbeddedDatabase("TESTDB", "admin", "pw");
        RegisterSchemaTestClasses();
        Source = std::make_unique<TDBObjectFactory>("Access");
        Target = std::make_unique<TDBObjectFactory>("DB2");
        AppObjects().SourceFactory = Source.get();
        AppObjects().DestFactory = Target.get();
        DlgPrompts().Input = [this](const QString& title, const QString& prompt, QString& value) {
            Inputs << title + ": " + prompt;
            if (Answers.isEmpty()) return false;
            value = Answers.takeFirst();
            return true;
        };
    }
    void TearDown() override {
        ResetDlgPrompts();
        AppObjects().SourceFactory = nullptr;
        AppObjects().DestFactory = nullptr;
        Target.reset();
        Source.reset();
        ::unsetenv("DB2EMBED_HOME");
        TTempHomeTest::TearDown();
    }

    // A copy of an Access fixture in the temporary home.
    std::string FixtureCopy(const std::string& relative) {
        std::string copy = Home.File(std::filesystem::path(relative).filename().string());
        std::filesystem::copy_file(FixturePath(relative), copy);
        return copy;
    }

    std::unique_ptr<TDBObjectFactory> Source;
    std::unique_ptr<TDBObjectFactory> Target;
    TMessageBoxRecorder Messages;
    QStringList Inputs;   // the input boxes asked: title and prompt
    QStringList Answers;  // what the input box answers, in turn
};
