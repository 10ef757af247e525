/*
 * Sends one table of errors from the folder and store layers through the same three checks:
 * describeError(), the conversion to DescribedError, and what(). All three must give the text
 * listed with the error. Most texts are written out in full; a few are taken from the error's own
 * description(), or from the function that words the message, so there the test checks that the
 * routes agree and not the wording.
 */
#include "base/DescribedError.h"
#include "folders/BookmarkError.h"
#include "folders/FileSystemError.h"
#include "folders/NewCardFolder.h"
#include "folders/NewTaskFolder.h"
#include "folders/SystemError.h"
#include "store/LinkStoreError.h"
#include "store/MigrationError.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cerrno>

namespace tolvan {
namespace {

// Every kind of error the store and the folder layer throw is a DescribedError, so one describeError() gives the
// user's text of each.
TEST(ErrorDescription, everyThrownErrorTypeIsDescribedByItsOwnText) {
    struct Case {
        const char* name;
        // Held as an exception_ptr, so errors of different classes fit into one array.
        std::exception_ptr error;
        QString text;
    };
    const QUrl made = QUrl::fromLocalFile(QStringLiteral("/cards/Plans"));
    // The generic parameter keeps each error's concrete class. make_exception_ptr() copies by
    // static type, so a parameter of a base type would slice the error and lose its text.
    const auto asPointer = [](const auto& error) { return std::make_exception_ptr(error); };
    const Case cases[] = {
        {"bookmark", asPointer(BookmarkError::couldNotResolve(QStringLiteral("The disk is busy"))),
         QStringLiteral("Could not resolve a bookmark: The disk is busy")},
        {"file system",
         asPointer(FileSystemError(ENOENT, QStringLiteral("/a/Plans"), FileSystemError::Subject::folder)),
         QStringLiteral("The folder \u201CPlans\u201D doesn\u2019t exist.")},
        {"system call", asPointer(SystemError(EACCES)), QStringLiteral("Permission denied")},
        {"new card", asPointer(NewCardFolder::Failure::rootMissing()),
         QStringLiteral("That folder is no longer there. Choose another location.")},
        {"new card with a reason", asPointer(NewCardFolder::Failure::couldNotBookmark(made, QStringLiteral("Busy"))),
         NewCardFolder::registrationFailureMessage(made, QStringLiteral("Busy"), true)},
        {"new task", asPointer(NewTaskFolder::Failure::couldNotCreate(QStringLiteral("Disk full"))),
         QStringLiteral("The task's folder could not be created: Disk full.")},
        {"repository", asPointer(RepositoryError::cardArchived(QStringLiteral("C1"))),
         RepositoryError::cardArchived(QStringLiteral("C1")).description()},
        {"link store", asPointer(LinkStoreError::urlAlreadyUsed(QStringLiteral("Docs"))),
         QStringLiteral("That address is already saved as \u201CDocs\u201D.")},
        {"migration", asPointer(MigrationError::databaseIsNewerThanApp(9, 3)),
         MigrationError::databaseIsNewerThanApp(9, 3).description()},
        {"SQLite", asPointer(SQLiteError(5, QStringLiteral("database is locked"), QStringLiteral("step"))),
         SQLiteError(5, QStringLiteral("database is locked"), QStringLiteral("step")).description()},
    };
    for (const Case& c : cases) {
        // Where the expected text comes from description() itself, an empty one would match on
        // both sides; this check rules that out.
        EXPECT_FALSE(c.text.isEmpty()) << c.name;
        EXPECT_EQ(describeError(c.error), c.text) << c.name;
        // Has to be an ASSERT, because the line after it dereferences the result.
        const auto described = exceptionAs<DescribedError>(c.error);
        ASSERT_TRUE(described) << c.name << " is not a DescribedError";
        // what() gives bytes, which are read as UTF-8 so that the curly quotes compare correctly.
        EXPECT_EQ(QString::fromUtf8(described->what()), c.text) << c.name;
    }
}

} // namespace
} // namespace tolvan
